import { expect, test } from "vitest";
import { formatBytes, formatElapsed, formatPercent, setNumberLocale, sizeChangeLabel } from "../src/lib/format";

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

// Percentages take the language's decimal mark, spacing and side: a no-break space in German,
// the sign first in Turkish; a size change keeps its own minus before them.
test.each([
  ["en", "45%", "+3.2%", "−12%", "+<1%"],
  ["de", "45\u00a0%", "+3,2\u00a0%", "−12\u00a0%", "+<1\u00a0%"],
  ["tr", "%45", "+%3,2", "−%12", "+<%1"],
])("percentages in %s", (tag, whole, signed, smaller, tiny) => {
  setNumberLocale(tag);
  try {
    expect(formatPercent(45)).toBe(whole);
    expect(formatPercent(3.2, 1, true)).toBe(signed);
    expect(formatPercent(0, 1, true)).toBe(formatPercent(0, 1));
    expect(sizeChangeLabel(100, 88).label).toBe(smaller);
    expect(sizeChangeLabel(1000, 1001).label).toBe(tiny);
  } finally {
    setNumberLocale("en");
  }
});
