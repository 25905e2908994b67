import { describe, expect, test } from "vitest";
import { movePinnedTool, parsePinnedTools, togglePinnedTool } from "../src/shell/pins";
import { DEFAULT_PINNED_TOOLS, HOME_GROUPS, TOOLS, homeSections } from "../src/shell/tools";
import { docsUrl, feedbackUrl } from "../src/shell/links";
import { effectiveTheme, parseThemeChoice } from "../src/shell/theme";

describe("the stored pin list", () => {
  test.each([
    ["missing", null, [...DEFAULT_PINNED_TOOLS]],
    ["not JSON", "[compress", [...DEFAULT_PINNED_TOOLS]],
    ["an object", '{"0":"compress"}', [...DEFAULT_PINNED_TOOLS]],
    ["a string", '"compress"', [...DEFAULT_PINNED_TOOLS]],
    ["an empty array stays empty", "[]", []],
    ["unknown ids, repeats and numbers are dropped", '["exif","nope","crop","exif",7,null,"Crop"]', ["exif", "crop"]],
  ])("%s", (_what, stored, expected) => {
    expect(parsePinnedTools(stored)).toEqual(expected);
  });

  test("pinning appends, unpinning removes", () => {
    expect(togglePinnedTool(["compress", "crop"], "rotate")).toEqual(["compress", "crop", "rotate"]);
    expect(togglePinnedTool(["compress", "crop", "rotate"], "compress")).toEqual(["crop", "rotate"]);
  });

  test.each([
    ["crop", -1, ["crop", "compress", "rotate"]],
    ["crop", 1, ["compress", "rotate", "crop"]],
    ["compress", -1, ["compress", "crop", "rotate"]],
    ["rotate", 1, ["compress", "crop", "rotate"]],
  ] as const)("moving %s by %i", (id, delta, expected) => {
    expect(movePinnedTool(["compress", "crop", "rotate"], id, delta)).toEqual(expected);
  });
});

describe("home", () => {
  test("every tool shows once, in its group's order", () => {
    const sections = homeSections();
    expect(sections.map((s) => [s.group.id, s.tools.map((t) => t.id)])).toEqual(HOME_GROUPS.map((g) => [g.id, [...g.tools]]));
    expect(
      sections
        .flatMap((s) => s.tools)
        .map((t) => t.id)
        .sort(),
    ).toEqual(TOOLS.map((t) => t.id).sort());
  });

  test("a tool named twice stays in its first group; tools no group names join the last", () => {
    const groups = [
      { id: "ai", titleKey: "home.group.ai", tools: ["crop", "upscale"] },
      { id: "layout", titleKey: "home.group.layout", tools: ["crop"] },
    ] as const;
    const sections = homeSections(groups, TOOLS.slice(0, 7));
    expect(sections[0].tools.map((t) => t.id)).toEqual(["crop", "upscale"]);
    expect(sections[1].tools.map((t) => t.id)).toEqual(["cutout", "remove-bg", "eraser", "face-mosaic", "rotate"]);
  });
});

test.each([
  ["en", "https://x.test/docs", "https://x.test/contact"],
  ["zh", "https://x.test/zh/docs", "https://x.test/zh/contact"],
  ["ja", "https://x.test/docs", "https://x.test/contact"],
] as const)("pages for %s", (locale, docs, feedback) => {
  expect([docsUrl(locale, "https://x.test"), feedbackUrl(locale, "https://x.test")]).toEqual([docs, feedback]);
});

test("theme words", () => {
  expect([null, "dark", "light", "system", "Dark", ""].map((v) => parseThemeChoice(v, "system"))).toEqual([
    "system",
    "dark",
    "light",
    "system",
    "system",
    "system",
  ]);
  expect([effectiveTheme("system", true), effectiveTheme("system", false), effectiveTheme("light", true)]).toEqual([
    "dark",
    "light",
    "light",
  ]);
});
