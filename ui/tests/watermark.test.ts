import { describe, expect, test } from "vitest";
import { fontSections } from "../src/workspaces/watermark/FontPicker";
import {
  DEFAULT_PARAMS,
  convertSize,
  effectiveSize,
  fixedCentre,
  outputExtensionOf,
  outputFormatOf,
  requestFor,
  sizeForNewPicture,
  tileGrid,
  watermarkConfigOf,
  type WatermarkItem,
} from "../src/workspaces/watermark/state";

describe("the preview's arithmetic, which the back end repeats", () => {
  test.each([
    [5, "percent", 4000, 3000, 150],
    [5, "percent", 40, 30, 4], // the lower clamp
    [100, "percent", 9000, 9000, 4096], // the upper clamp
    [48, "px", 10, 10, 48],
  ] as const)("%s %s of %s x %s is %s px", (size, sizeMode, w, h, px) => {
    expect(effectiveSize({ size, sizeMode }, w, h)).toBe(px);
  });

  test("a bottom-right mark keeps its margin from both edges, turned or not", () => {
    const p = { anchor: "bottomRight", margin: 24, rotation: 0 } as const;
    expect(fixedCentre(p, 100, 40, 1000, 600)).toEqual({ x: 1000 - 24 - 50, y: 600 - 24 - 20 });
    const turned = fixedCentre({ ...p, rotation: 45 }, 100, 40, 1000, 600);
    const half = (140 * Math.SQRT1_2) / 2; // the rotated box is 140/√2 a side
    expect(turned.x + half).toBeCloseTo(1000 - 24, 9);
    expect(turned.y + half).toBeCloseTo(600 - 24, 9);
    expect(fixedCentre({ anchor: "center", margin: 500, rotation: 0 }, 100, 40, 1000, 600)).toEqual({ x: 500, y: 300 });
  });

  test("tiles with no gaps sit edge to edge, one centred; counts stop at 400", () => {
    expect(tileGrid({ gapX: 0, gapY: 0 }, 10, 10, 100, 100)).toEqual({ cellW: 10, cellH: 10, nx: 9, ny: 9 });
    expect(tileGrid({ gapX: 0, gapY: 0 }, 10, 10, 10000, 10000)).toMatchObject({ nx: 400, ny: 400 });
    expect(tileGrid({ gapX: 0, gapY: 0 }, 0, 0, 100, 100)).toMatchObject({ cellW: 1, cellH: 1 });
  });
});

describe("sizes", () => {
  test("switching units uses the first sized image's shorter side", () => {
    expect(convertSize(5, "percent", "px", 3000)).toBe(150);
    expect(convertSize(2000, "px", "percent", 3000)).toBe(67);
    expect(convertSize(1, "percent", "px", 100)).toBe(8);
    expect(convertSize(7, "px", "px", 3000)).toBe(7);
  });

  test("a first picture grows a text-sized mark", () => {
    expect(sizeForNewPicture(DEFAULT_PARAMS, 500)).toBe(15);
    expect(sizeForNewPicture({ ...DEFAULT_PARAMS, sizeMode: "px", size: 48 }, 500)).toBe(240);
    expect(sizeForNewPicture({ ...DEFAULT_PARAMS, sizeMode: "px", size: 48 }, 0)).toBe(160);
    expect(sizeForNewPicture({ ...DEFAULT_PARAMS, sizeMode: "px", size: 60 }, 500)).toBe(60);
  });
});

describe("what is sent", () => {
  const item = {
    id: "1",
    path: "/p/Shot.HEIC",
    name: "Shot.HEIC",
    directory: "/p",
    sizeBytes: 1,
    width: 40,
    height: 30,
    src: "",
    format: "heic",
    status: "pending",
    error: null,
    bytesOut: null,
    outputPath: null,
    outputSrc: null,
    elapsedMs: null,
    outputFormat: null,
  } as WatermarkItem;
  const output = { saveMode: "original", outputDir: null, suffixEnabled: false, suffix: "-watermarked" } as const;

  test("a text mark carries its trimmed family and colour, an image mark its path", () => {
    expect(watermarkConfigOf({ ...DEFAULT_PARAMS, fontFamily: "  DejaVu Sans " })).toMatchObject({
      fontFamily: "DejaVu Sans",
      color: "#FFFFFF",
    });
    expect(watermarkConfigOf({ ...DEFAULT_PARAMS, fontFamily: "  " })).not.toHaveProperty("fontFamily");
    const image = watermarkConfigOf({
      ...DEFAULT_PARAMS,
      kind: "image",
      image: { path: "/l.png", name: "l.png", src: "", width: 1, height: 1 },
    });
    expect(image).toMatchObject({ kind: "image", imagePath: "/l.png" });
    expect(image).not.toHaveProperty("color");
  });

  test("the output format and name follow the source, with the background for JPEG only", () => {
    expect([
      outputFormatOf("heic", "original"),
      outputFormatOf("tiff", "original"),
      outputFormatOf("webp", "original"),
      outputFormatOf("png", "jpeg"),
    ]).toEqual(["jpeg", "png", "webp", "jpeg"]);
    expect(outputExtensionOf("a.JPG", "jpeg", "jpeg")).toBe(".jpg");
    expect(requestFor(item, DEFAULT_PARAMS, output)).toMatchObject({
      input: "/p/Shot.HEIC",
      output: "/p/Shot-watermarked.jpg",
      format: "jpeg",
      background: "#FFFFFF",
      overwrite: false,
    });
    expect(requestFor({ ...item, format: "png", name: "a.png", path: "/p/a.png" }, DEFAULT_PARAMS, output)).not.toHaveProperty(
      "background",
    );
  });
});

describe("the font picker's list", () => {
  const fonts = [
    { family: "Arial", displayName: "Arial" },
    { family: "Mine", displayName: "My Font", isUserFont: true },
    { family: "DejaVu Sans", displayName: "DejaVu Sans" },
  ];
  test("sections without a query, matches of display name or family with one", () => {
    const all = fontSections(fonts, "", "System default");
    expect(all.showDefault).toBe(true);
    expect(all.sections.map((s) => [s.title, s.fonts.map((f) => f.family)])).toEqual([
      ["watermark.panel.fontUser", ["Mine"]],
      ["watermark.panel.fontCommon", ["Arial"]],
      ["watermark.panel.fontSystem", ["Arial", "Mine", "DejaVu Sans"]],
    ]);
    expect(fontSections(fonts, " MINE ", "System default").sections[0].fonts.map((f) => f.family)).toEqual(["Mine"]);
    expect(fontSections(fonts, "zzz", "System default")).toEqual({ showDefault: false, sections: [] });
    expect(fontSections(fonts, "default", "System default")).toEqual({ showDefault: true, sections: [] });
  });
});
