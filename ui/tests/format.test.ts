import { expect, test } from "vitest";
import { formatBytes, formatElapsed, setNumberLocale } from "../src/lib/format";

test.each([
  [0, "—"],
  [-5, "—"],
  [Number.NaN, "—"],
  [Number.POSITIVE_INFINITY, "—"],
  [1, "1 B"],
  [1023, "1023 B"],
  [1024, "1.0 KB"],
  [1536, "1.5 KB"],
  [10240, "10 KB"],
  [10751, "10 KB"],
  [1048575, "1024 KB"],
  [1048576, "1.0 MB"],
  [10 * 1048576, "10 MB"],
  [3 * 1024 ** 3, "3072 MB"],
])("formatBytes(%d) = %s", (bytes, expected) => {
  expect(formatBytes(bytes)).toBe(expected);
});

test.each([
  ["de", 1536 * 1024, "1,5 MB"],
  ["de", 1023, "1023 B"],
  ["fr", 10 * 1048576, "10 MB"],
  ["en", 1536, "1.5 KB"],
  ["ru", 2.25 * 1024, "2,3 KB"],
  ["ja", 1536, "1.5 KB"],
])("sizes in %s: %d bytes are %s", (tag, bytes, expected) => {
  setNumberLocale(tag);
  try {
    expect(formatBytes(bytes)).toBe(expected);
    if (tag === "de") expect(formatElapsed(1250)).toBe("1,3 s");
  } finally {
    setNumberLocale("en");
  }
});
