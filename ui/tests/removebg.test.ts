import { afterEach, describe, expect, test, vi } from "vitest";
import type { OutputSettings } from "../src/workspaces/shared/naming";
import { removeBridge, stubBridge } from "./bridge";

// The screen's modules read the local-file address of the shell, so they load against a bridge.
async function load() {
  vi.resetModules();
  stubBridge();
  return {
    zoom: await import("../src/workspaces/shared/zoomView"),
    state: await import("../src/workspaces/removebg/state"),
    batch: await import("../src/workspaces/shared/batchRun"),
    phases: await import("../src/workspaces/shared/batch/phases"),
  };
}

afterEach(removeBridge);

describe("zoomable viewer geometry", () => {
  test("the fitted box, zoom steps and pan limits", async () => {
    const { zoom } = await load();
    expect(zoom.fitBox({ width: 832, height: 432 }, { width: 4000, height: 3000 })).toEqual({ width: 533, height: 400 });
    expect(zoom.fitBox({ width: 0, height: 400 }, { width: 10, height: 10 })).toBeNull();
    expect([1, 2, 3, 4, 2.5].map(zoom.zoomIn)).toEqual([2, 3, 4, 4, 2]);
    expect([1, 2, 3, 4, 2.5].map(zoom.zoomOut)).toEqual([1, 1, 2, 3, 1]);
    const stage = { width: 832, height: 432 };
    const box = { width: 533, height: 400 };
    expect(zoom.clampPan({ x: 50, y: 50 }, 1, box, stage)).toEqual({ x: 0, y: 0 });
    // At 3× the box is 1599 × 1200: it may move until its edges meet the stage less the inset.
    expect(zoom.clampPan({ x: 5000, y: -5000 }, 3, box, stage)).toEqual({ x: (1599 - 800) / 2, y: -(1200 - 400) / 2 });
    expect(zoom.dividerKey(99, "ArrowRight", true)).toBe(100);
    expect(zoom.dividerKey(50, "ArrowLeft", false)).toBe(48);
    expect(zoom.dividerKey(50, "Enter", false)).toBeNull();
  });
});

describe("background-removal output names", () => {
  test("always a PNG, with -nobg only where it would be the source itself", async () => {
    const { state } = await load();
    const same: OutputSettings = { saveMode: "custom", outputDir: "/p", suffixEnabled: false, suffix: "-nobg" };
    const cases: [string, OutputSettings, string][] = [
      ["a.png", same, "/p/a-nobg.png"],
      ["a.jpg", same, "/p/a.png"],
      ["a.png", { ...same, outputDir: "/out" }, "/out/a.png"],
      ["a.png", { ...same, suffixEnabled: true, suffix: " -cut" }, "/p/a-cut.png"],
      ["a.heic", { ...same, saveMode: "original" }, "/p/a-nobg.png"],
    ];
    for (const [name, settings, want] of cases) expect(state.removeBgOutputPath({ name, directory: "/p" }, settings)).toBe(want);
  });
});

describe("model-driven batch runs", () => {
  test("a running report marks its item started without settling it", async () => {
    const { batch, phases } = await load();
    let handler: ((p: unknown) => void) | null = null;
    const on = (h: (p: never) => void) => {
      handler = h as (p: unknown) => void;
      return () => {};
    };
    const started: string[] = [];
    const results: [string, string][] = [];
    const counts = await batch.runBatch({
      requests: [{}, {}],
      keys: ["0", "1"],
      keyOfReport: (r) => String(r.index),
      subscribe: phases.phaseReports(on),
      send: async () => {
        handler!({ index: 0, input: "a", phase: "running", outcome: null, error: null });
        handler!({ index: 0, input: "a", phase: "done", outcome: { output: "/a.png" }, error: null });
        handler!({ index: 1, input: "b", phase: "running", outcome: null, error: null });
        handler!({ index: 1, input: "b", phase: "cancelled", outcome: null, error: null });
        handler!({ index: 1, input: "b", phase: "running", outcome: null, error: null }); // settled: ignored
        return [];
      },
      onResult: (key, result) => results.push([key, result.kind]),
      onStarted: (key) => started.push(key),
    });
    expect(started).toEqual(["0", "1"]);
    expect(results).toEqual([
      ["0", "done"],
      ["1", "cancelled"],
    ]);
    expect(counts).toEqual({ done: 1, failed: 0, cancelled: 1 });
  });

  test("running reports keep an item's tile counts and percent", async () => {
    const { phases } = await load();
    const reports: unknown[] = [];
    let handler: ((p: never) => void) | null = null;
    phases.phaseReports((h) => {
      handler = h as (p: never) => void;
      return () => {};
    })((report) => reports.push(report));
    const event = (patch: object) => handler!({ index: 0, input: "a", outcome: null, error: null, ...patch } as never);
    event({ phase: "running", tileCurrent: 0, tileTotal: 4, percent: 0 });
    event({ phase: "running", tileCurrent: 3, tileTotal: 4, percent: 75 });
    event({ phase: "running", tileCurrent: 1, tileTotal: 2, percent: null }); // a percent that was not finite
    event({ phase: "done", tileCurrent: 1, tileTotal: 1, percent: 100, outcome: { output: "/a.png" } });
    expect(reports.map((r) => (r as { progress?: unknown }).progress)).toEqual([
      { percent: 0, tileCurrent: 0, tileTotal: 4 },
      { percent: 75, tileCurrent: 3, tileTotal: 4 },
      { percent: null, tileCurrent: 1, tileTotal: 2 },
      undefined,
    ]);
  });
});
