import { expect, test } from "vitest";
import { formatBytes } from "../src/lib/format";

test.each([
  [0, "—"], [-5, "—"], [Number.NaN, "—"], [Number.POSITIVE_INFINITY, "—"],
  [1, "1 B"], [1023, "1023 B"], [1024, "1.0 KB"], [1536, "1.5 KB"], [10240, "10 KB"], [10751, "10 KB"],
  [1048575, "1024 KB"], [1048576, "1.0 MB"], [10 * 1048576, "10 MB"], [3 * 1024 ** 3, "3072 MB"],
])("formatBytes(%d) = %s", (bytes, expected) => {
  expect(formatBytes(bytes)).toBe(expected);
});
