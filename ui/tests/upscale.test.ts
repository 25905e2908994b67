import { afterEach, describe, expect, test, vi } from "vitest";
import type { OutputSettings } from "../src/workspaces/shared/naming";
import { removeBridge, stubBridge } from "./bridge";

// The screen's modules read the local-file address of the shell, so they load against a bridge.
async function load() {
  vi.resetModules();
  stubBridge();
  return { state: await import("../src/workspaces/upscale/state"), items: await import("../src/workspaces/shared/items") };
}

// The whole screen's module graph is slow to transform on a busy machine: only the test that
// draws its text loads it.
async function loadWithScreen() {
  const modules = await load();
  return { ...modules, workspace: await import("../src/workspaces/upscale/UpscaleWorkspace") };
}

afterEach(removeBridge);

const t = (key: string, values?: Record<string, unknown>) => `${key}${values ? JSON.stringify(values) : ""}`;

describe("upscale output names and requests", () => {
  test("the target format's extension, with -upscaled only where the name would be the source's own", async () => {
    const { state } = await load();
    const custom: OutputSettings = { saveMode: "custom", outputDir: "/p", suffixEnabled: false, suffix: "-upscaled" };
    const cases: [string, "jpeg" | "png" | "webp", OutputSettings, string][] = [
      ["a.jpg", "jpeg", custom, "/p/a-upscaled.jpg"],
      ["a.jpeg", "jpeg", custom, "/p/a-upscaled.jpg"], // .jpeg counts as .jpg
      ["a.heic", "jpeg", custom, "/p/a.jpg"], // the extensions differ: no suffix forced
      ["a.jpg", "jpeg", { ...custom, outputDir: "/out" }, "/out/a.jpg"],
      ["a.jpg", "png", { ...custom, saveMode: "original", suffix: "-big" }, "/p/a-big.png"],
    ];
    for (const [name, format, settings, want] of cases)
      expect(state.upscaleOutputPath({ name, directory: "/p" }, format, settings)).toBe(want);
  });

  test("the request carries the target format per item and overwrites only a remembered output", async () => {
    const { state } = await load();
    const output: OutputSettings = { saveMode: "original", outputDir: null, suffixEnabled: false, suffix: "-upscaled" };
    const source = { path: "/p/a.tiff", name: "a.tiff", sizeBytes: 10, width: 30, height: 20 };
    const item = state.upscaleItemOf(source, "unsupported");
    expect(state.requestFor(item, state.DEFAULT_PARAMS, output)).toEqual({
      input: "/p/a.tiff",
      output: "/p/a-upscaled.png",
      overwrite: false,
      scale: "2x",
      format: "png",
      quality: 92,
      background: "#FFFFFF",
      modelId: "upscale-nomos-webphoto-realplksr-fp16",
    });
    const again = state.requestFor({ ...item, outputPath: "/p/a-upscaled-2.png" }, { ...state.DEFAULT_PARAMS, scale: "4x" }, output);
    expect([again.output, again.overwrite, again.scale]).toEqual(["/p/a-upscaled-2.png", true, "4x"]);
    expect(state.expectedSize(item, "4x")).toEqual({ width: 120, height: 80 });
    expect(state.expectedSize({ width: 0, height: 20 }, "4x")).toBeNull();
  });
});

describe("upscale progress", () => {
  test("tile reports move the running item on; the result clears them", async () => {
    const { state, workspace, items } = await loadWithScreen();
    const item = state.upscaleItemOf({ path: "/p/a.png", name: "a.png", sizeBytes: 10, width: 600, height: 600 }, "x");
    const first = state.startedItem(item);
    expect([first.status, first.progress]).toEqual(["running", 0]);
    const moved = state.startedItem(first, { percent: 44, tileCurrent: 4, tileTotal: 9 });
    expect(workspace.viewerFoot(moved, t)).toBe('upscale.compare.runningTiles{"percent":"44%","current":4,"total":9}');
    const single = state.startedItem(first, { percent: 0, tileCurrent: 0, tileTotal: 1 });
    expect(workspace.viewerFoot(single, t)).toBe('upscale.compare.running{"percent":"0%"}');
    // A percent the back end could not give (null) keeps the last one.
    expect(state.startedItem(moved, { percent: null }).progress).toBe(44);
    expect(state.runPercent([moved, { ...item, status: "done" }], 1)).toBeCloseTo(72);

    const outcome = {
      output: "/p/a-upscaled.png",
      sourceFormat: "png" as const,
      format: "png" as const,
      scale: "4x" as const,
      bytesOut: 99,
      sourceWidth: 600,
      sourceHeight: 600,
      width: 2400,
      height: 2400,
      elapsedMs: 5,
    };
    const done = state.applyResult(moved, { kind: "done", outcome }, "failed");
    expect([done.status, done.progress, done.tileTotal, done.outputWidth, done.outputScale]).toEqual(["done", 100, null, 2400, "4x"]);
    const cancelled = state.applyResult(moved, { kind: "cancelled" }, "failed");
    expect([cancelled.status, cancelled.progress, cancelled.tileCurrent]).toEqual(["pending", null, null]);
    // A change of settings throws the results and the output size away.
    const [thrown] = items.throwAwayResults([done], true, state.CLEARED);
    expect([thrown.status, thrown.outputWidth, thrown.outputPath]).toEqual(["pending", null, "/p/a-upscaled.png"]);
  });
});

describe("the viewer filling the stage", () => {
  test.each([
    ["unzoomed it stays centred", { x: 40, y: -40 }, 1, { x: 0, y: 0 }],
    ["within the limits it stays", { x: 100, y: -50 }, 2, { x: 100, y: -50 }],
    ["at 2× up to half the stage", { x: 5000, y: -5000 }, 2, { x: 400, y: -300 }],
    ["at 4× up to one and a half stages", { x: -5000, y: 5000 }, 4, { x: -1200, y: 900 }],
  ])("%s", async (_name, pan, zoom, expected) => {
    const { clampFillPan } = await import("../src/workspaces/shared/zoomView");
    expect(clampFillPan(pan, zoom, { width: 800, height: 600 })).toEqual(expected);
  });
});
