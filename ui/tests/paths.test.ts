import { expect, test } from "vitest";
import {
  baseName,
  dirName,
  fileExtension,
  isAbsolutePath,
  isIntakeImage,
  isSameFolder,
  isThumbnailPath,
  joinPath,
  sanitizeSuffix,
  splitFileName,
  trimTrailingSeparators,
} from "../src/lib/paths";
import { formatElapsed, normalizeHexColor, sizeChangeLabel } from "../src/lib/format";

test.each([
  ["/home/a.png", true],
  ["C:\\x", true],
  ["C:/x", true],
  ["\\\\server\\share\\f", true],
  ["relative/a.png", false],
  ["C:", false],
  ["", false],
  ["\\\\server", false],
])("isAbsolutePath(%j) = %s", (path, expected) => expect(isAbsolutePath(path)).toBe(expected));

test.each([
  ["/", "/"],
  ["///", "/"],
  ["\\\\", "\\"],
  ["/a/b//", "/a/b"],
  ["C:\\", "C:\\"],
  ["C:", "C:\\"],
  ["C:\\dir\\", "C:\\dir"],
  ["", ""],
])("trimTrailingSeparators(%j) = %j", (path, expected) => expect(trimTrailingSeparators(path)).toBe(expected));

test.each([
  ["/a/b.png", "b.png", "/a"],
  ["/a/b/", "b", "/a"],
  ["/b.png", "b.png", "/"],
  ["b.png", "b.png", ""],
  ["C:\\dir\\x.jpg", "x.jpg", "C:\\dir"],
  ["C:\\x.jpg", "x.jpg", "C:\\"],
  ["//", "//", "/"],
])("baseName and dirName of %j", (path, base, dir) => {
  expect(baseName(path)).toBe(base);
  expect(dirName(path)).toBe(dir);
});

test.each([
  [["/", "x"], "/x"],
  [["C:", "a", "b"], "C:\\a\\b"],
  [["/out/", "/a/", "b.png"], "/out/a/b.png"],
  [["", "a", "b"], "a/b"],
  [["/out"], "/out"],
  [["/out", "", "b"], "/out/b"],
  [["C:\\", "x"], "C:\\x"],
])("joinPath(%j) = %j", (args, expected) => {
  const [folder, ...parts] = args as string[];
  expect(joinPath(folder, ...parts)).toBe(expected);
});

test.each([
  [".png", ".png", ""],
  ["a.b.JPG", "a.b", ".JPG"],
  ["noext", "noext", ""],
  ["photo.jpeg", "photo", ".jpeg"],
])("splitFileName(%j)", (name, base, extension) => expect(splitFileName(name)).toEqual({ base, extension }));

// Typed text, where a leading dot starts the extension.
test.each([
  [".png", "", ".png"],
  ["a.b.JPG", "a.b", ".JPG"],
  ["noext", "noext", ""],
])('splitFileName(%j, "extension")', (name, base, extension) => expect(splitFileName(name, "extension")).toEqual({ base, extension }));

test("names, extensions, suffixes, thumbnails and folders", () => {
  expect(fileExtension("/a.b/c.PNG")).toBe("png");
  expect(fileExtension("/a.b/c")).toBe("");
  expect(isIntakeImage("/x/y.HEIC")).toBe(true);
  expect(isIntakeImage("/x/y.pdf")).toBe(false);
  expect(sanitizeSuffix("  -a:b")).toBe("-ab");
  expect(sanitizeSuffix('x\\/:*?"<>|y ')).toBe("xy ");
  expect(isThumbnailPath("/home/u/.cache/velmora/Thumbnails/a.jpg")).toBe(true);
  expect(isThumbnailPath("C:\\cache\\thumbnails\\a.jpg")).toBe(true);
  expect(isThumbnailPath("/home/u/thumbnails.png")).toBe(false);
  expect(isSameFolder("C:\\Photos\\", "c:\\photos")).toBe(true);
});

test.each([
  [1000, 1000, "unchanged", "0%"],
  [0, 50, "unchanged", "0%"],
  [1000, 996, "smaller", "−<1%"],
  [1000, 880, "smaller", "−12%"],
  [1000, 1500, "larger", "+50%"],
  [1000, 1004, "larger", "+<1%"],
])("sizeChangeLabel(%d, %d)", (before, after, kind, label) => {
  expect(sizeChangeLabel(before, after)).toMatchObject({ kind, label });
});

test.each([
  ["abc", "#AABBCC"],
  [" #a1b2c3 ", "#A1B2C3"],
  ["##abc", null],
  ["abcd", null],
  ["ggg", null],
  ["", null],
])("normalizeHexColor(%j)", (text, expected) => expect(normalizeHexColor(text)).toBe(expected));

test.each([
  [0, "0 ms"],
  [999.4, "999 ms"],
  [999.6, "1.0 s"],
  [1000, "1.0 s"],
  [12345, "12.3 s"],
])("formatElapsed(%d)", (ms, expected) => expect(formatElapsed(ms)).toBe(expected));
