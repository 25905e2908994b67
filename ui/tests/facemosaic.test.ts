import { describe, expect, it } from "vitest";
import { runBatch } from "../src/workspaces/shared/batchRun";
import { FACE_MOSAIC_TOOL } from "../src/workspaces/facemosaic/tool";
import { movedBox, resizedBox } from "../src/workspaces/facemosaic/geometry";
import { blurRadius, boxWidths, mosaicCell } from "../src/workspaces/facemosaic/preview";
import {
  DEFAULTS,
  NO_EDITS,
  footerCounts,
  keptLargest,
  manualRegion,
  mosaicItemOf,
  mosaicOutputPath,
  moved,
  regionsOf,
  regionsSent,
  requestFor,
  toggled,
  undo,
  withEdits,
  type MosaicItem,
  type MosaicOutcome,
} from "../src/workspaces/facemosaic/state";
import type { JsonObject } from "../src/commands/types";

const face = (id: string, confidence: number, x = 10) => ({ id, x, y: 10, width: 40, height: 40, confidence, rollDeg: 5 });
const item = (faces = [face("face-0", 0.9), face("face-1", 0.5, 100)]): MosaicItem => ({
  ...mosaicItemOf({ path: "/p/a.jpg", name: "a.jpg", sizeBytes: 10, width: 200, height: 100, src: "" }, "unsupported"),
  format: "jpeg",
  detectStatus: "done",
  detection: { width: 200, height: 100, faces },
});
const output = { saveMode: "original" as const, suffixEnabled: false, suffix: "-mosaic", outputDir: null };

describe("regions of an item", () => {
  it("hides a face below the threshold until it is touched, then keeps it whatever the threshold", () => {
    const it0 = item();
    expect(regionsOf(it0, 0.6).map((r) => r.id)).toEqual(["face-0"]);
    const touched = { ...it0, edits: moved(NO_EDITS, regionsOf(it0, 0.4)[1], { x: 90, y: 5, width: 30, height: 30 }) };
    const listed = regionsOf(touched, 0.6);
    expect(listed.map((r) => [r.id, r.enabled, r.modified, r.x])).toEqual([
      ["face-0", true, false, 10],
      ["face-1", true, true, 90],
    ]);
  });

  it("sends null for an untouched item without detection, else the enabled boxes only", () => {
    const fresh = { ...item(), detection: null };
    expect(requestFor(fresh, DEFAULTS, output).regions).toBeNull();
    const off = { ...item(), edits: toggled(NO_EDITS, "face-0") };
    expect(regionsSent(off, DEFAULTS)).toEqual([]);
    const manual = { ...item(), edits: { ...NO_EDITS, manualRegions: [manualRegion({ x: 1, y: 2, width: 30, height: 40 })] } };
    expect(regionsSent(manual, DEFAULTS)).toEqual([
      { x: 10, y: 10, width: 40, height: 40, rollDeg: 5, stickerId: null, customStickerPath: null },
      { x: 1, y: 2, width: 30, height: 40, rollDeg: 0, stickerId: null, customStickerPath: null },
    ]);
  });

  it("keep largest switches the first face off and the others on; undo brings the edits back", () => {
    const two = item([face("face-0", 0.9), face("face-1", 0.8, 100)]);
    const edited = withEdits(two, keptLargest(toggled(NO_EDITS, "face-1"), regionsOf(two, 0.6)));
    expect(regionsOf(edited, 0.6).map((r) => r.enabled)).toEqual([false, true]);
    expect(undo(edited).edits).toEqual(NO_EDITS);
  });
});

describe("an export whose command fails", () => {
  it("toasts the command's own text and puts the running items back to idle", async () => {
    const t = (key: string) => key;
    const running: MosaicItem = { ...item(), status: "running" };
    let after = running;
    const counts = await runBatch<JsonObject, MosaicOutcome, string>({
      requests: [{}],
      keys: [running.path],
      keyOfReport: (report) => report.input,
      subscribe: () => () => {},
      send: () => Promise.reject(new Error("the writer is gone")),
      onResult: (_key, result) => (after = FACE_MOSAIC_TOOL.applyResult(running, result, t)),
    });
    expect([after.status, after.error]).toEqual(["pending", null]);
    expect(FACE_MOSAIC_TOOL.closing!(counts, 0, DEFAULTS, [])).toMatchObject({ kind: "error", text: "the writer is gone" });
  });
});

describe("export names and formats", () => {
  it.each([
    ["original", "jpeg", output, "/p/a-mosaic.jpg"],
    ["original", "png", { ...output, suffix: "  " }, "/p/a-mosaic.png"],
    ["webp", "jpeg", { ...output, saveMode: "custom" as const, outputDir: "/out" }, "/out/a.webp"],
    ["original", "heic", { ...output, saveMode: "custom" as const, outputDir: "/out", suffixEnabled: true, suffix: "-x" }, "/out/a-x.jpg"],
  ] as const)("%s of a %s source", (format, source, settings, expected) => {
    expect(mosaicOutputPath({ ...item(), format: source }, { ...DEFAULTS, format }, settings)).toBe(expected);
  });
});

describe("preview sizes match the renderer", () => {
  it("cell and blur of a 40 × 60 face grown by the default padding (52 × 78)", () => {
    expect(mosaicCell(52, 78, 0.45, true)).toBe(6);
    expect(mosaicCell(52, 78, 0.45, false)).toBe(31);
    expect(blurRadius(52, 78, 0.45, false)).toBeCloseTo(19.1, 5);
    // Box radii 18, 19, 19 for sigma 19.1.
    expect(boxWidths(19.1)).toEqual([37, 39, 39]);
  });

  it("moves and resizes stay inside the image and keep 14 pixels", () => {
    const box = { x: 10, y: 10, width: 40, height: 40 };
    expect(movedBox(box, 500, -50, 200, 100)).toEqual({ x: 160, y: 0, width: 40, height: 40 });
    expect(resizedBox(box, "se", -100, 500, 200, 100)).toEqual({ x: 10, y: 10, width: 14, height: 90 });
    expect(resizedBox(box, "nw", -50, 0, 200, 100)).toEqual({ x: 0, y: 10, width: 50, height: 40 });
  });
});

describe("the footer's counts", () => {
  it("counts as ready only what is not being searched, and totals only what an export sends", () => {
    // Three photos searched, a large one still being searched, one the tool cannot read.
    const searched = [0, 1, 2].map((i) => ({ ...item(), id: `s${i}`, path: `/p/${i}.jpg` }));
    const searching = { ...item(), id: "big", path: "/p/big.jpg", detectStatus: "detecting" as const, detection: null };
    const failed = { ...item(), id: "f", path: "/p/f.jpg", detectStatus: "error" as const, detection: null };
    const unsupported = { ...item(), id: "u", path: "/p/u.bmp", format: null };
    expect(footerCounts([...searched, searching])).toEqual({ total: 4, ready: 3, exported: 0, failed: 0 });
    expect(footerCounts([...searched, searching, failed, unsupported])).toMatchObject({ total: 5, ready: 3 });
    const exported = [{ ...searched[0], status: "done" as const }, { ...searched[1], status: "error" as const }, searched[2]];
    expect(footerCounts([...exported, unsupported])).toEqual({ total: 3, ready: 3, exported: 1, failed: 1 });
  });
});
