import { describe, expect, test } from "vitest";
import { isDamagedFile, isNetworkFailure } from "../src/lib/problems";

describe("what a back-end text tells of", () => {
  test.each([
    ["network request failed: Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server", true, false],
    ["network request failed: transfer stopped", true, false],
    ["Network error while syncing device catalog: Could not resolve host: x", true, false],
    ["Failed downloading device asset 71842b4b8e8d_frame.webp: Empty reply from server", true, false],
    ["Failed downloading device asset 71842b4b8e8d_frame.webp (HTTP 404 Not Found)", false, false],
    ["model file checksum mismatch", false, false],
    ["cannot decode image: invalid or corrupt image data", false, true],
    ["cannot decode image: unexpected end of file (truncated image)", false, true],
    ["cannot decode image: incomplete image header", false, true],
    ["unsupported image format: com.microsoft.bmp", false, false],
  ] as const)("%s", (text, network, damaged) => {
    expect([isNetworkFailure(text), isDamagedFile(text)]).toEqual([network, damaged]);
  });
});
