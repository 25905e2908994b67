// The outline screen's own arithmetic: the output rectangle the export keeps, colours with their
// fall-backs, the highlighted preset and the preparation key.
import { describe, expect, test } from "vitest";
import { DEFAULT_CONFIG, applyPreset, matchingPreset, prepKey, type OutlineConfig } from "../src/workspaces/outline/config";
import { INK, outputRect, parseColor, type Prepared } from "../src/workspaces/outline/geometry";
import { progressPercent } from "../src/workspaces/outline/OutlineSummary";
import { exportFormat, isReady, outlineItemOf, outlineOutputPath } from "../src/workspaces/outline/state";
import type { Summary } from "../src/workspaces/shared/batch";
import { removeBridge, stubBridge } from "./bridge";

// A 40-pixel square centred on 80 × 80, padded by 16: what the back end prepares for it.
const SQUARE: Prepared = {
  sourceWidth: 80,
  sourceHeight: 80,
  hasSourceAlpha: true,
  refDim: 40,
  bbox: { x: 20, y: 20, width: 40, height: 40 },
  padPx: 16,
  workWidth: 112,
  workHeight: 112,
  previewWidth: 112,
  previewHeight: 112,
  maxDistancePx: 16,
  fgPreviewSrc: "",
  sdfPreviewSrc: "",
};
const config = (change: Partial<OutlineConfig>): OutlineConfig => ({ ...DEFAULT_CONFIG, ...change });

describe("output rectangle", () => {
  test.each<[string, Partial<OutlineConfig>, { x: number; y: number; width: number; height: number }]>([
    [
      "reach and margin around the subject",
      { widthRatio: 0.2, shadow: { ...DEFAULT_CONFIG.shadow, enabled: false } },
      { x: 23, y: 23, width: 66, height: 66 },
    ],
    [
      "keep original ignores reach, shadow and offset",
      { canvasMode: "keepOriginal", offset: { ...DEFAULT_CONFIG.offset, enabled: true } },
      { x: 16, y: 16, width: 80, height: 80 },
    ],
    [
      "an offset copy widens the side it moves to",
      { offset: { ...DEFAULT_CONFIG.offset, enabled: true, offsetXRatio: 0.15 }, shadow: { ...DEFAULT_CONFIG.shadow, enabled: false } },
      { x: 29, y: 29, width: 58, height: 54 },
    ],
    [
      "a shadow at 135° widens the right and the bottom",
      { shadow: { ...DEFAULT_CONFIG.shadow, distanceRatio: 0.12 } },
      { x: 29, y: 29, width: 58, height: 58 },
    ],
  ])("%s", (_what, change, expected) => {
    expect(outputRect(config(change), SQUARE)).toEqual(expected);
  });
});

test("colours read 3 or 6 hex digits and fall back otherwise", () => {
  expect(parseColor(" #f80 ", INK)).toEqual([1, 136 / 255, 0]);
  expect(parseColor("2563EB", INK)).toEqual([0x25 / 255, 0x63 / 255, 0xeb / 255]);
  expect(parseColor("red", INK)).toEqual([...INK]);
});

test("a preset replaces the style and keeps the subject, canvas and background settings", () => {
  const mine = config({ autoCutout: false, smoothness: 0.5, backgroundMode: "solid", widthRatio: 0.09 });
  expect(matchingPreset(mine)).toBeNull();
  const glow = applyPreset(mine, "glow");
  expect([glow.style, glow.color, glow.shadow.enabled, glow.autoCutout, glow.smoothness, glow.backgroundMode]).toEqual([
    "glow",
    "#38BDF8",
    false,
    false,
    0.5,
    "solid",
  ]);
  expect(matchingPreset(glow)).toBe("glow");
  expect(matchingPreset(config({ color: " #ffffff " }))).toBe("classic");
  expect(matchingPreset(applyPreset(DEFAULT_CONFIG, "pop"))).toBe("pop");
});

test("the preparation key and the export's name and format", () => {
  expect(prepKey(DEFAULT_CONFIG)).toBe("true:true:35");
  expect(prepKey(config({ smoothness: 1.7, autoCutout: false }))).toBe("false:true:100");
  const params = { config: DEFAULT_CONFIG, format: "jpeg" as const, quality: 92, modelId: "m" };
  expect(exportFormat(params)).toBe("png");
  expect(exportFormat({ ...params, config: config({ backgroundMode: "solid" }) })).toBe("jpeg");
  const item = { name: "cat.photo.jpg", directory: "/pics", path: "/pics/cat.photo.jpg" };
  expect(outlineOutputPath(item, { saveMode: "original", suffixEnabled: true, suffix: "", outputDir: null }, "png")).toBe(
    "/pics/cat.photo-outline.png",
  );
});

describe("what makes finished stickers stale", () => {
  // The tool reads the shell's bridge when it loads.
  const load = async () => {
    stubBridge(undefined, (path) => path);
    const [{ OUTLINE_TOOL }, { discardsResults }] = await Promise.all([
      import("../src/workspaces/outline/tool"),
      import("../src/workspaces/shared/batch/useBatchWorkspace"),
    ]);
    return { keptBy: OUTLINE_TOOL.keptBy, outputKeeps: OUTLINE_TOOL.outputKeepsResults, discardsResults };
  };

  test("the drawing does, the saving choices do not", async () => {
    const { keptBy, outputKeeps, discardsResults } = await load();
    expect(discardsResults(["config"], keptBy)).toBe(true);
    expect(discardsResults(["format", "config"], keptBy)).toBe(true);
    expect(discardsResults(["format"], keptBy)).toBe(false);
    expect(discardsResults(["quality"], keptBy)).toBe(false);
    expect(outputKeeps).toBe(true);
    removeBridge();
  });
});

describe("an export press", () => {
  test("sends every listed image in list order, each pending until its turn", async () => {
    stubBridge(undefined, (path) => path);
    const [{ OUTLINE_TOOL }, { runStarted }, { defaultCandidates }, { outlineItemOf }] = await Promise.all([
      import("../src/workspaces/outline/tool"),
      import("../src/workspaces/shared/batch/batchRunner"),
      import("../src/workspaces/shared/items"),
      import("../src/workspaces/outline/state"),
    ]);
    const item = (name: string, status: "pending" | "done" | "error") => ({
      ...outlineItemOf({ path: `/p/${name}`, name, sizeBytes: 10, width: 80, height: 80, src: "" }, "unsupported"),
      id: name,
      status,
      error: status === "error" ? "it broke" : null,
      bytesOut: status === "done" ? 99 : null,
    });
    // Exported before (and kept through a switch to JPEG), then one image added and one failed.
    const list = [item("a.png", "done"), item("b.png", "done"), item("c.png", "pending"), item("d.png", "error")];
    const params = { ...OUTLINE_TOOL.defaults, config: { ...DEFAULT_CONFIG, backgroundMode: "solid" as const }, format: "jpeg" as const };
    const taken = (OUTLINE_TOOL.candidates ?? defaultCandidates)(list, params);
    const output = { ...OUTLINE_TOOL.defaultOutput, outputDir: null };
    expect(taken.map((i) => OUTLINE_TOOL.request(i, params, output).output)).toEqual([
      "/p/a-outline.jpg",
      "/p/b-outline.jpg",
      "/p/c-outline.jpg",
      "/p/d-outline.jpg",
    ]);
    const sent = runStarted(
      OUTLINE_TOOL,
      list,
      taken.map((i) => i.id),
    );
    expect(sent.map((i) => [i.status, i.error])).toEqual([
      ["running", null],
      ["pending", null],
      ["pending", null],
      ["pending", null],
    ]);
    removeBridge();
  });
});

describe("the footer's progress", () => {
  const summary = (count: number, finished: number, done: number): Summary => ({
    count,
    finished,
    done,
    totalBytes: 0,
    doneBytesIn: 0,
    doneBytesOut: 0,
    change: null,
  });
  test.each([
    ["while exporting, finished over total", summary(3, 1, 1), true, 33],
    ["a failed item counts as finished while exporting", summary(3, 2, 1), true, 67],
    ["every item done", summary(2, 2, 2), false, 100],
    ["done with a failure, after the export", summary(3, 3, 2), false, 0],
    ["nothing exported yet", summary(3, 0, 0), false, 0],
    ["an empty list", summary(0, 0, 0), true, 0],
  ])("%s", (_, s, running, percent) => expect(progressPercent(s, running)).toBe(percent));
});

test("the footer counts as ready only the images not being prepared", () => {
  const base = outlineItemOf({ path: "/p/a.png", name: "a.png", sizeBytes: 10, width: 80, height: 80, src: "" }, "unsupported");
  const cases = [
    [null, true],
    ["ready", true],
    ["preparing", false],
    ["error", false],
  ] as const;
  for (const [prepareStatus, ready] of cases) expect(isReady({ ...base, prepareStatus })).toBe(ready);
  expect(isReady({ ...base, unreadable: "corrupt data", format: null })).toBe(false);
});
