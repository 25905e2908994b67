import { describe, expect, test } from "vitest";
import { DEFAULT_OPTIONS, DEFAULT_SAVE, PRESETS, outputPathFor, presetOf } from "../src/workspaces/vectorize/state";

describe("vectorize options", () => {
  test("the preset control follows the ten preset values and ignores background and resolution", () => {
    expect(presetOf(DEFAULT_OPTIONS)).toBe("logo");
    for (const { id, values } of PRESETS)
      expect(presetOf({ ...DEFAULT_OPTIONS, ...values, removeBackground: true, maxDimension: 0 })).toBe(id);
    expect(presetOf({ ...DEFAULT_OPTIONS, layerDifference: 26 })).toBeNull();
    expect(presetOf({ ...DEFAULT_OPTIONS, curveMode: "pixel" })).toBeNull();
    expect(presetOf({ ...DEFAULT_OPTIONS, invert: true })).toBeNull();
  });

  test("the output is named after the source, with the suffix only while its switch is on", () => {
    const cases: [string, Partial<typeof DEFAULT_SAVE>, string][] = [
      ["logo.png", {}, "/pics/logo.svg"],
      ["logo.final.png", { suffixEnabled: true }, "/pics/logo.final-vector.svg"],
      [".hidden", {}, "/pics/.hidden.svg"],
      ["noext", { suffixEnabled: true, suffix: " a:b*c" }, "/pics/noextabc.svg"],
      ["logo.png", { saveMode: "custom", outputDir: "/out" }, "/out/logo.svg"],
    ];
    for (const [name, save, expected] of cases) expect(outputPathFor(name, "/pics", { ...DEFAULT_SAVE, ...save })).toBe(expected);
  });
});
