// The crop screen's pure steps: the predicted output size, output names, and the manual crop
// box's fitting, dragging, snapping, turning and labels.
import { describe, expect, it } from "vitest";
import { BATCH_DEFAULTS, cropItemOf, cropOutputPath, predictSize, committedValue, type BatchParams } from "../src/workspaces/crop/state";
import { thumbShape } from "../src/workspaces/crop/thumbShape";
import { cropWarningsText } from "../src/workspaces/crop/tool";
import {
  aspectLabel,
  clampBox,
  dragBox,
  fitBox,
  mapRect,
  minSide,
  snapCandidates,
  snapDrag,
  turnBox,
} from "../src/workspaces/crop/manual/box";
import { frameSubject } from "../src/workspaces/crop/manual/frame";
import { centreDetection, type Detection } from "../src/workspaces/crop/auto/planner";

const params = (p: Partial<BatchParams>): BatchParams => ({ ...BATCH_DEFAULTS, ...p });

describe("card pictures in the shape of the output", () => {
  const item = (width: number, height: number, format = "jpeg", done?: [number, number]) =>
    ({
      width,
      height,
      format,
      status: done ? "done" : "pending",
      outputWidth: done?.[0] ?? null,
      outputHeight: done?.[1] ?? null,
    }) as never;
  const fixed = (p: Partial<BatchParams>) => params({ modeKind: "fixed", fixedWidth: 1000, fixedHeight: 1000, ...p });
  it.each([
    [
      "a crop covers a square box by its anchor",
      item(4000, 3000),
      fixed({ fit: "cover", anchor: "topLeft" }),
      4 / 3,
      { box: { width: 75, height: 100 }, fit: "cover", position: "0% 0%" },
    ],
    [
      "a pad places the scaled source on the colour",
      item(4000, 2000),
      fixed({ fit: "contain", background: "#FFFFFF" }),
      4 / 3,
      { fit: "pad", background: "#FFFFFF", picture: { width: 100, height: 50, left: 0, top: 25 } },
    ],
    [
      "a pad by the bottom anchor",
      item(4000, 2000),
      fixed({ fit: "contain", anchor: "bottom" }),
      4 / 3,
      { picture: { width: 100, height: 50, left: 0, top: 50 } },
    ],
    [
      "a transparent pad of a PNG shows no colour",
      item(4000, 2000, "png"),
      fixed({ fit: "contain", transparentPad: true }),
      4 / 3,
      { fit: "pad", background: null },
    ],
    [
      "a transparent pad written as JPEG keeps the colour",
      item(4000, 2000, "png"),
      fixed({ fit: "contain", transparentPad: true, outputFormat: "jpeg", background: "#000000" }),
      4 / 3,
      { background: "#000000" },
    ],
    [
      "a pad that may not upscale keeps a small source small",
      item(200, 100),
      fixed({ fit: "contain", withoutEnlargement: true }),
      4 / 3,
      { picture: { width: 20, height: 10, left: 40, top: 45 } },
    ],
    [
      "a stretch fills the box",
      item(4000, 3000),
      fixed({ fit: "stretch", fixedWidth: 2000, fixedHeight: 500 }),
      4 / 3,
      { box: { width: 100, height: (4 / 3 / 4) * 100 }, fit: "fill" },
    ],
    ["a square output fills a row's square stage", item(4000, 3000), fixed({ fit: "cover" }), 1, { box: { width: 100, height: 100 } }],
    [
      "a written file shows its own shape",
      item(4000, 3000, "jpeg", [500, 1000]),
      fixed({ fit: "cover" }),
      4 / 3,
      { box: { width: 37.5, height: 100 }, fit: "contain" },
    ],
  ])("%s", (_what, it, p, stage, expected) => {
    expect(thumbShape(it, p, stage)).toMatchObject(expected);
  });
  it("draws an item without a size as it is", () => {
    expect(thumbShape(item(0, 0), fixed({ fit: "cover" }), 4 / 3)).toBeNull();
  });
});

describe("predicted size", () => {
  it.each([
    [{ scalePercent: 200, withoutEnlargement: true }, 400, 300, [400, 300, true]],
    [{ modeKind: "edge", edgeTarget: "long", edgePixels: 1200 }, 4000, 3000, [1200, 900, false]],
    [{ modeKind: "edge", edgeTarget: "long", edgePixels: 1200 }, 3000, 4000, [900, 1200, false]],
    [{ modeKind: "fixed", fit: "cover", withoutEnlargement: true }, 600, 400, [600, 400, true]],
    [{ modeKind: "fixed", fit: "contain", withoutEnlargement: true }, 600, 400, [800, 800, true]],
    [{ modeKind: "fixed", fit: "inside", fixedWidth: 1000, fixedHeight: 1000 }, 4000, 3000, [1000, 750, false]],
    [{ modeKind: "fixed", fit: "stretch", fixedWidth: 2000, fixedHeight: 500, withoutEnlargement: true }, 1000, 1000, [1000, 500, true]],
  ] as const)("%o on %i×%i", (p, w, h, [ow, oh, not]) => {
    expect(predictSize(w, h, params(p as Partial<BatchParams>))).toEqual({ width: ow, height: oh, notEnlarged: not });
  });
  it("predicts nothing without a size or with a setting out of range", () => {
    expect(predictSize(0, 10, BATCH_DEFAULTS)).toBeNull();
    expect(predictSize(10, 10, params({ scalePercent: 1001 }))).toBeNull();
  });
  it("pixel fields drop what is below the minimum and clamp what is above the maximum", () => {
    expect(committedValue("70000", { min: 1, max: 65500 })).toBe(65500);
    expect(committedValue("0", { min: 1, max: 65500 })).toBeNull();
  });
});

describe("output names", () => {
  const custom = { saveMode: "custom" as const, outputDir: "/out", suffixEnabled: false, suffix: "-resized" };
  it("keeps the source's extension in lower case for the same format", () => {
    expect(cropOutputPath({ name: "a.JPEG", directory: "/in" }, "jpeg", "jpeg", custom, "-resized")).toBe("/out/a.jpeg");
    expect(cropOutputPath({ name: "a.heic", directory: "/in" }, "heic", "jpeg", custom, "-resized")).toBe("/out/a.jpg");
  });
  it("adds the mode's own suffix where the output would be the source", () => {
    const same = { ...custom, outputDir: "/in" };
    expect(cropOutputPath({ name: "a.png", directory: "/in" }, "png", "png", same, "-cropped")).toBe("/in/a-cropped.png");
    expect(
      cropOutputPath({ name: "a.png", directory: "/in" }, "png", "png", { ...same, suffixEnabled: true, suffix: "" }, "-cropped"),
    ).toBe("/in/a-cropped.png");
  });
});

describe("crop box", () => {
  const f = { width: 4000, height: 3000 };
  it("has a smallest side of at most 16", () => {
    expect(minSide({ width: 10, height: 12 })).toBe(10);
    expect(minSide(f)).toBe(16);
  });
  it("fits ratios: the largest box from the whole image, 85 % around the centre otherwise", () => {
    expect(fitBox(null, f, 16 / 9)).toEqual({ x: 0, y: 375, width: 4000, height: 2250 });
    expect(fitBox({ x: 0, y: 0, width: 4000, height: 3000 }, f, 16 / 9)).toEqual({ x: 0, y: 375, width: 4000, height: 2250 });
    const square = fitBox({ x: 2900, y: 1900, width: 1000, height: 1000 }, f, 1);
    expect(square).toEqual({ x: 1450, y: 450, width: 2550, height: 2550 });
  });
  it("drags within the image; an edge held to 1:1 stays centred", () => {
    const start = { x: 1000, y: 1000, width: 1000, height: 1000 };
    expect(dragBox({ start, handle: "move", dx: 5000, dy: -5000, aspect: null }, f)).toEqual({ x: 3000, y: 0, width: 1000, height: 1000 });
    expect(dragBox({ start, handle: "w", dx: 995, dy: 0, aspect: null }, f)).toEqual({ x: 1984, y: 1000, width: 16, height: 1000 });
    const east = dragBox({ start, handle: "e", dx: 5000, dy: 0, aspect: 1 }, f);
    expect(east).toEqual({ x: 1000, y: 0, width: 3000, height: 3000 });
    const corner = dragBox({ start, handle: "se", dx: 200, dy: 50, aspect: 4 / 5 }, f);
    expect(corner.width / corner.height).toBeCloseTo(0.8, 2);
    expect(clampBox({ x: -5, y: 2990, width: 5, height: 50.4 }, f)).toEqual({ x: 0, y: 2950, width: 16, height: 50 });
  });
  it("snaps to content edges within the threshold, edges over centres and bounds over regions", () => {
    const c = snapCandidates([
      { box: { x: 100, y: 100, width: 200, height: 200 }, priority: 0 },
      { box: { x: 104, y: 500, width: 50, height: 50 }, priority: 1 },
    ]);
    const start = { x: 0, y: 0, width: 100, height: 100 };
    const snapped = snapDrag({ start, handle: "move", dx: 96, dy: 400, aspect: null }, f, c, 7);
    expect(snapped.box.x).toBe(100);
    expect(snapped.guides.some((g) => g.axis === "x" && g.at === 100)).toBe(true);
    // Two candidates 2 px either side: the content bounds' edge wins the tie.
    const tie = snapDrag({ start, handle: "move", dx: 102, dy: 0, aspect: null }, f, c, 7);
    expect(tie.box.x).toBe(100);
    const far = snapDrag({ start, handle: "move", dx: 40, dy: 0, aspect: null }, f, c, 7);
    expect(far.box.x).toBe(40);
  });
  // Content from x 1000 to 2200 and y 500 to 2000 in a 4000 × 3000 frame; every content edge at
  // one of the box's sides on the snapped axis is drawn.
  const content = snapCandidates([{ box: { x: 1000, y: 500, width: 1200, height: 1500 }, priority: 0 }]);
  it.each([
    [
      "a corner lands its side on the nearer edge, the other side from the ratio",
      "se",
      1,
      { x: 1000, y: 500, width: 1000, height: 1000 },
      197,
      190,
      { x: 1000, y: 500, width: 1200, height: 1200 },
      ["x1000", "x2200"],
    ],
    [
      "a corner nearer a horizontal edge snaps on that axis",
      "se",
      1,
      { x: 1000, y: 500, width: 1000, height: 1000 },
      497,
      497,
      { x: 1000, y: 500, width: 1500, height: 1500 },
      ["y500", "y2000"],
    ],
    [
      "an east edge stays centred on its old middle",
      "e",
      1,
      { x: 1000, y: 1000, width: 1000, height: 1000 },
      195,
      0,
      { x: 1000, y: 900, width: 1200, height: 1200 },
      ["x1000", "x2200"],
    ],
    [
      "a south edge with 4:5",
      "s",
      4 / 5,
      { x: 1000, y: 500, width: 800, height: 1000 },
      0,
      496,
      { x: 800, y: 500, width: 1200, height: 1500 },
      ["y500", "y2000"],
    ],
    [
      "out of reach the unsnapped box stays",
      "se",
      1,
      { x: 1000, y: 500, width: 1000, height: 1000 },
      150,
      150,
      { x: 1000, y: 500, width: 1150, height: 1150 },
      [],
    ],
  ] as const)("with a fixed ratio, %s", (_what, handle, aspect, start, dx, dy, expected, guides) => {
    const snapped = snapDrag({ start, handle, dx, dy, aspect }, f, content, 7);
    expect(snapped.box).toEqual(expected);
    expect(snapped.guides.map((g) => `${g.axis}${g.at}`)).toEqual(guides);
  });
  it("maps source boxes into the turned and mirrored frame, and turns the box with the view", () => {
    const src = { width: 400, height: 300 };
    expect(mapRect({ x: 10, y: 20, width: 30, height: 40 }, src, 90, false, false)).toEqual({ x: 240, y: 10, width: 40, height: 30 });
    expect(mapRect({ x: 10, y: 20, width: 30, height: 40 }, src, 0, true, false)).toEqual({ x: 360, y: 20, width: 30, height: 40 });
    expect(turnBox({ x: 10, y: 20, width: 30, height: 40 }, src, 90)).toEqual({ x: 240, y: 10, width: 40, height: 30 });
    expect(turnBox(turnBox({ x: 10, y: 20, width: 30, height: 40 }, src, 90), { width: 300, height: 400 }, -90)).toEqual({
      x: 10,
      y: 20,
      width: 30,
      height: 40,
    });
  });
  it("labels aspects", () => {
    expect(aspectLabel(1920, 1080)).toBe("16:9");
    expect(aspectLabel(1000, 333)).toBe("3.00:1");
    expect(aspectLabel(333, 1000)).toBe("1:3.00");
    expect(aspectLabel(0, 5)).toBe("—");
  });
});

describe("auto frame subject", () => {
  const upright = { rotate: 0, flipH: false, flipV: false } as const;
  const subject = (x: number, y: number, width: number, height: number, faces: Detection["faces"] = []): Detection => ({
    subject: { x, y, width, height },
    faces,
    source: "birefnet",
  });
  it.each([
    [
      "4:5 around the subject, t = 0.8",
      subject(400, 300, 200, 300),
      { width: 1000, height: 1000 },
      upright,
      "4:5",
      { x: 350, y: 263, width: 300, height: 375 },
    ],
    [
      "Free: 10 % of the longer edge on every side",
      subject(400, 300, 200, 300),
      { width: 1000, height: 1000 },
      upright,
      "free",
      { x: 370, y: 270, width: 260, height: 360 },
    ],
    // The face sits above the subject: the box grows to keep it and its headroom.
    [
      "a face above the subject is kept",
      subject(400, 300, 200, 300, [{ x: 450, y: 200, width: 100, height: 100 }]),
      { width: 1000, height: 1000 },
      upright,
      "free",
      { x: 357, y: 122, width: 287, height: 522 },
    ],
    // Source 1000 × 800 turned right: the subject at (100, 50) lands at (550, 100) of the 800 × 1000 frame.
    [
      "4:5 in a turned picture frames the turned subject",
      subject(100, 50, 300, 200),
      { width: 1000, height: 800 },
      { ...upright, rotate: 90 },
      "4:5",
      { x: 500, y: 63, width: 300, height: 375 },
    ],
    // The back end's centre box of a picture without a subject: too tall at 4:5, so shrunk into the picture.
    [
      "the centre fallback at 4:5",
      centreDetection(1000, 800),
      { width: 1000, height: 800 },
      upright,
      "4:5",
      { x: 180, y: 0, width: 640, height: 800 },
    ],
  ] as const)("%s", (_what, detection, source, orientation, ratio, expected) => {
    const box = frameSubject(detection, source, orientation, ratio);
    expect(box).toEqual(expected);
    if (ratio === "4:5") expect(box.width / box.height).toBeCloseTo(0.8, 2);
  });
});

describe("warnings", () => {
  it("reads the output's warnings in convert's words and a kept size in the screen's, joined", () => {
    const t = (key: string, values?: Record<string, unknown>) => `${key}${values ? JSON.stringify(values) : ""}`;
    const warnings = [{ code: "alphaFlattened", detail: "#FFFFFF" }, { code: "notEnlarged" }, { code: "multiPage", detail: "3" }];
    expect(cropWarningsText(warnings, t)).toBe(
      'convert.warning.alphaFlattened · crop.warning.notEnlarged · convert.warning.multiPage{"count":"3"}',
    );
  });
});

describe("intake", () => {
  it("takes the probed format over the name's, and the name's without a probe", () => {
    const source = { path: "/p/photo.png", name: "photo.png", sizeBytes: 10, width: 4, height: 3, src: "" };
    expect(cropItemOf({ ...source, format: "jpeg" }, "unsupported").format).toBe("jpeg");
    expect(cropItemOf(source, "unsupported").format).toBe("png");
    expect(cropItemOf({ ...source, path: "/p/notes.txt", name: "notes.txt" }, "unsupported")).toMatchObject({
      format: null,
      error: "unsupported",
    });
  });
});
