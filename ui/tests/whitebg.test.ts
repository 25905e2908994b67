import { describe, expect, test } from "vitest";
import { movedOffset, padLight, resizedRatio } from "../src/workspaces/whitebg/stage";
import { matchingPreset, placementOf, whiteBgOutputPath, DEFAULT_PARAMS } from "../src/workspaces/whitebg/state";
import { fallbackShadow, workSize } from "../src/workspaces/whitebg/liveCanvas";
import type { OutputSettings } from "../src/workspaces/shared/naming";

const inPlace = (suffix: string): OutputSettings => ({ saveMode: "original", outputDir: null, suffixEnabled: true, suffix });

describe("the white-background screen's geometry", () => {
  test("placement follows the export's rule: fitted to the ratio, clamped, offset by canvas fractions", () => {
    const cases: [string, Parameters<typeof placementOf>, [number, number, number, number]][] = [
      [
        "a wide subject on portrait is held by the width",
        [{ width: 1200, height: 1600 }, { width: 300, height: 80 }, 0.76, 0, 0],
        [144, 678.5, 912, 243],
      ],
      ["ratio below the floor", [{ width: 1200, height: 1200 }, { width: 300, height: 80 }, 0.05, 0, 0], [480, 568, 240, 64]],
      ["offset beyond half", [{ width: 1200, height: 1200 }, { width: 300, height: 80 }, 0.76, 0.8, 0], [744, 478.5, 912, 243]],
    ];
    for (const [name, args, [x, y, w, h]] of cases) {
      const p = placementOf(...args);
      const { width: W, height: H } = args[0];
      expect(
        [p.x * W, p.y * H, p.w * W, p.h * H].map((v) => Math.round(v * 10) / 10),
        name,
      ).toEqual([x, y, w, h]);
    }
  });

  test("moving snaps near the centre and stops at 0.45; a corner drag sizes by distance", () => {
    expect(movedOffset(0, 7, 500)).toEqual({ value: 0, snapped: true });
    expect(movedOffset(0, 10, 500)).toEqual({ value: 0.02, snapped: false });
    expect(movedOffset(0.4, 500, 500).value).toBe(0.45);
    expect(resizedRatio(0.76, 100, 150)).toBe(0.95);
    expect(resizedRatio(0.76, 100, 50)).toBe(0.38);
    expect(resizedRatio(0.5, 5, 1)).toBe(0.33); // both distances floored
  });

  test("the light pad holds the elevation within 15..85 and keeps the azimuth at the very centre", () => {
    expect(padLight(0, 60, 315)).toEqual({ lightAzimuth: 0, lightElevation: 15 });
    expect(padLight(40, 0, 315)).toEqual({ lightAzimuth: 90, lightElevation: 15 });
    expect(padLight(1, 1, 315)).toEqual({ lightAzimuth: 315, lightElevation: 83 });
    expect(matchingPreset({ lightAzimuth: 358.5, lightElevation: 81, shadowSoftness: 0.44 })).toBe("overhead");
    expect(matchingPreset(DEFAULT_PARAMS)).toBe(null);
    expect(workSize(2000, 2000)).toEqual({ width: 512, height: 512 });
    expect(workSize(20, 20)).toEqual({ width: 32, height: 32 });
    expect(fallbackShadow({ shadowMode: "flatLay", shadowIntensity: 0.58 })).toBe("drop-shadow(0px 14px 18px rgba(0,0,0,0.24))");
    expect(fallbackShadow({ shadowMode: "none", shadowIntensity: 0.58 })).toBeUndefined();
  });

  test("an empty suffix in the source's folder keeps off the source only when the extension would match", () => {
    const item = { name: "a.jpeg", directory: "/p" };
    expect(whiteBgOutputPath(item, inPlace(""), "jpeg")).toBe("/p/a-whitebg.jpg");
    expect(whiteBgOutputPath(item, inPlace(""), "png")).toBe("/p/a.png");
    expect(whiteBgOutputPath(item, inPlace("-shop"), "webp")).toBe("/p/a-shop.webp");
    expect(whiteBgOutputPath(item, { saveMode: "custom", outputDir: "/out", suffixEnabled: true, suffix: "" }, "jpeg")).toBe("/out/a.jpg");
  });
});
