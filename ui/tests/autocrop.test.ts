import { readFileSync } from "node:fs";
import { describe, expect, test } from "vitest";
import {
  autoCropMode,
  dragAutoBox,
  planAutoCrop,
  planMessage,
  type AutoSettings,
  type Detection,
} from "../src/workspaces/crop/auto/planner";
import { cardFrame, footerFigures } from "../src/workspaces/crop/auto/AutoCard";
import { AUTO_DEFAULTS, AUTO_TOOL, outputTraits, type AutoItem } from "../src/workspaces/crop/auto/tool";

const BASE: AutoSettings = {
  strategy: "fitSubject",
  sizeKind: "fixedRatio",
  width: 1200,
  height: 1200,
  ratioW: 1,
  ratioH: 1,
  marginPercent: 10,
  marginUnit: "percent",
  marginPx: 40,
  overflow: "clampInside",
  transparentPad: false,
  protectFaces: true,
  withoutEnlargement: false,
};
const found = (x: number, y: number, width: number, height: number, faces: Detection["faces"] = []): Detection => ({
  subject: { x, y, width, height },
  faces,
  source: "birefnet",
});

// The back end's own framing table (tests/subject/framing_test.cpp reads the same file).
type Box4 = [number, number, number, number];
const framing = JSON.parse(readFileSync(new URL("../../tests/fixtures/autocrop/framing.json", import.meta.url), "utf8")) as {
  cases: {
    name: string;
    width: number;
    height: number;
    settings: Partial<AutoSettings>;
    custom?: Box4;
    detection: { subject: Box4; faces?: Box4[] } | null;
    plan: {
      box: Box4;
      output: [number, number];
      scale: number;
      notEnlarged: boolean;
      padded: boolean;
      marginClamped: boolean;
      subjectNearEdge: boolean;
      fallbackCenter: boolean;
    };
  }[];
};
const rectOf = ([x, y, width, height]: Box4) => ({ x, y, width, height });

describe("framing matches the back end", () => {
  test.each(framing.cases)("$name", ({ width, height, settings, custom, detection, plan }) => {
    const d: Detection | null = detection
      ? { subject: rectOf(detection.subject), faces: (detection.faces ?? []).map(rectOf), source: "birefnet" }
      : null;
    const p = planAutoCrop(width, height, d, { ...BASE, ...settings }, custom ? rectOf(custom) : null)!;
    expect({
      box: [p.box.x, p.box.y, p.box.width, p.box.height],
      output: [p.outputWidth, p.outputHeight],
      scale: p.scale,
      notEnlarged: p.notEnlarged,
      padded: p.padded,
      marginClamped: p.marginClamped,
      subjectNearEdge: p.subjectNearEdge,
      fallbackCenter: p.fallbackCenter,
    }).toEqual(plan);
  });
});

describe("framing planner", () => {
  test("frames the subject as the back end does", () => {
    // 1:1 with a 10 % margin around a 400 × 200 subject: 500 × 500 centred on it (t = 0.8).
    const fit = planAutoCrop(2000, 1500, found(800, 600, 400, 200), BASE, null)!;
    expect(fit.box).toEqual({ x: 750, y: 450, width: 500, height: 500 });
    expect([fit.outputWidth, fit.outputHeight, planMessage(fit, false)]).toEqual([500, 500, null]);
    // Smart cover 16:9 on a square image near the top: the full width, clamped down and marked.
    const cover = planAutoCrop(1000, 1000, found(400, 0, 200, 100), { ...BASE, strategy: "smartCover", ratioW: 16, ratioH: 9 }, null)!;
    expect(cover.box).toEqual({ x: 0, y: 0, width: 1000, height: 562.5 });
    expect(planMessage(cover, false)).toBe("crop.auto.warn.subjectNearEdge");
    // The back end's worked example: a fixed 1200 × 1200 output at scale 0.48.
    const fixed = planAutoCrop(4000, 3000, found(1000, 500, 1000, 2000), { ...BASE, sizeKind: "fixedSize" }, null)!;
    expect(fixed.box).toEqual({ x: 250, y: 250, width: 2500, height: 2500 });
    expect([fixed.outputWidth, fixed.outputHeight, fixed.scale]).toEqual([1200, 1200, 0.48]);
    // Without enlargement a small crop keeps its own size.
    const small = planAutoCrop(
      4000,
      3000,
      found(1000, 1000, 480, 480),
      { ...BASE, sizeKind: "fixedSize", withoutEnlargement: true },
      null,
    )!;
    expect([small.outputWidth, small.outputHeight, small.notEnlarged]).toEqual([600, 600, true]);
  });

  test("marks the centre fallback, padded canvases, tightened margins and custom boxes", () => {
    const none = planAutoCrop(1000, 800, null, BASE, null)!;
    expect(planMessage(none, false)).toBe("crop.auto.warn.fallbackCenter");
    expect(planMessage(none, true)).toBe("crop.auto.warn.marginClamped"); // 875 × 875 does not fit in 800 px
    const edge = found(0, 300, 200, 200);
    const padded = planAutoCrop(1000, 800, edge, { ...BASE, overflow: "padCanvas" }, null)!;
    expect(padded.box.x).toBeLessThan(0);
    expect(planMessage(padded, false)).toBe("crop.auto.warn.canvasPadded");
    const tight = planAutoCrop(1000, 800, found(100, 100, 800, 600), { ...BASE, sizeKind: "fitContent", marginPercent: 20 }, null)!;
    expect(tight.marginClamped).toBe(true);
    expect(tight.box).toEqual({ x: 0, y: 0, width: 1000, height: 800 });
    const custom = planAutoCrop(400, 400, null, BASE, { x: -10, y: 0, width: 500, height: 500 })!;
    expect(custom.box).toEqual({ x: -10, y: 0, width: 500, height: 500 });
    expect(planMessage(custom, true)).toBe("crop.auto.warn.canvasPadded");
    expect(planAutoCrop(0, 400, null, BASE, null)).toBeNull();
  });

  test("a corner drag stays in the image, keeps the ratio and a smallest side", () => {
    const start = { x: 100, y: 100, width: 400, height: 400 };
    const out = dragAutoBox({ start, handle: "se", dx: 900, dy: 10 }, 1000, 800, 1, false);
    expect(out.x + out.width).toBeLessThanOrEqual(1000);
    expect(out.y + out.height).toBeLessThanOrEqual(800);
    expect(out.width).toBeCloseTo(out.height);
    const tiny = dragAutoBox({ start, handle: "nw", dx: 1000, dy: 1000 }, 1000, 800, null, false);
    expect([tiny.width, tiny.height]).toEqual([40, 40]); // max(16, 5 % of 800)
    expect([tiny.x + tiny.width, tiny.y + tiny.height]).toEqual([500, 500]); // the opposite corner stays
    expect(dragAutoBox({ start, handle: "move", dx: -500, dy: 0 }, 1000, 800, null, true).x).toBe(-340); // 15 % stays over
  });

  test("the mode object a request sends", () => {
    expect(autoCropMode({ ...BASE, marginPercent: 60, marginPx: 12.6 }, { x: 1, y: 2, width: 3, height: 4 })).toEqual({
      kind: "autoCrop",
      strategy: "fitSubject",
      sizeSpec: { kind: "fixedRatio", ratioW: 1, ratioH: 1 },
      marginPercent: 45,
      marginUnit: "percent",
      marginPx: 13,
      overflow: "clampInside",
      transparentPad: false,
      protectFaces: true,
      engine: "auto",
      customRect: { x: 1, y: 2, width: 3, height: 4 },
    });
  });
});

const autoItem = (over: Partial<AutoItem>): AutoItem => ({
  id: "a",
  path: "/p/a.png",
  name: "a.png",
  directory: "/p",
  sizeBytes: 1000,
  width: 1000,
  height: 800,
  src: "",
  format: "png",
  status: "pending",
  error: null,
  bytesOut: null,
  outputPath: null,
  outputSrc: null,
  elapsedMs: null,
  pages: 1,
  bitDepth: 8,
  hasAlpha: false,
  warnings: [],
  outputFormat: null,
  outputWidth: null,
  outputHeight: null,
  detectStatus: "ready",
  detection: null,
  detectError: null,
  customRect: null,
  ...over,
});

describe("auto-crop cards and footer", () => {
  test("a card frames the image and a box reaching past it together", () => {
    // A padded box from x -200 to 800 over a 1000 × 800 image: the union is 1200 wide.
    const frame = cardFrame(autoItem({ customRect: { x: -200, y: 0, width: 1000, height: 800 } }), AUTO_DEFAULTS)!;
    expect(frame.tile).toEqual({ aspectRatio: "1200 / 800", height: "100%" }); // 1.5 < 136 / 80: as tall as the card
    expect([frame.image.left, frame.image.width]).toEqual([`${(200 / 1200) * 100}%`, `${(1000 / 1200) * 100}%`]);
    expect([frame.box.left, frame.box.width]).toEqual(["0%", `${(1000 / 1200) * 100}%`]);
    expect(frame.subject).toBeNull();
    const wide = cardFrame(autoItem({ width: 2000, height: 800, customRect: { x: 0, y: 0, width: 100, height: 100 } }), AUTO_DEFAULTS)!;
    expect(wide.tile).toEqual({ aspectRatio: "2000 / 800", width: "100%" });
    expect(cardFrame(autoItem({ width: 0 }), AUTO_DEFAULTS)).toBeNull();
  });

  test.each([
    { outputFormat: "png", formats: ["jpeg"], traits: { png: true, canBeTransparent: true, jpeg: false } },
    { outputFormat: "original", formats: ["png", "tiff"], traits: { png: true, canBeTransparent: true, jpeg: false } },
    { outputFormat: "original", formats: ["png", "jpeg"], traits: { png: false, canBeTransparent: true, jpeg: true } },
    { outputFormat: "original", formats: ["jpeg", "heic"], traits: { png: false, canBeTransparent: false, jpeg: true } },
    { outputFormat: "original", formats: [], traits: { png: false, canBeTransparent: false, jpeg: false } },
    { outputFormat: "webp", formats: ["jpeg"], traits: { png: false, canBeTransparent: true, jpeg: false } },
  ] as const)("the output of $formats as $outputFormat", ({ outputFormat, formats, traits }) => {
    const items = formats.map((format) => autoItem({ format }));
    expect(outputTraits({ ...AUTO_DEFAULTS, outputFormat }, items)).toEqual(traits);
  });

  test("a reset drops every dragged box", () => {
    const items = [autoItem({ customRect: { x: 10, y: 10, width: 100, height: 100 } }), autoItem({})];
    expect(AUTO_TOOL.resetItems!(items).map((item) => item.customRect)).toEqual([null, null]);
  });

  test("the footer counts runnable items and sums the done ones", () => {
    const items = [
      autoItem({ status: "done", bytesOut: 400, elapsedMs: 1250 }),
      autoItem({ status: "error" }),
      autoItem({}),
      autoItem({ format: null, status: "error" }), // unsupported: not runnable, not counted
    ];
    expect(footerFigures(items)).toEqual({ done: 1, runnable: 3, percent: 67, bytesIn: 1000, bytesOut: 400, elapsedMs: 1250 });
    expect(footerFigures([]).percent).toBe(0);
  });
});
