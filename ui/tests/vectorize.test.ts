import { describe, expect, test } from "vitest";
import { IDLE_PREVIEW, copyable, previewAfter, type TraceEvent } from "../src/workspaces/vectorize/preview";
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

describe("the live preview", () => {
  const answer = {
    previewPath: "/tmp/p.svg",
    tracedWidth: 800,
    tracedHeight: 600,
    bytesOut: 5120,
    pathCount: 42,
    colorCount: 6,
    elapsedMs: 90,
  };
  const after = (...events: TraceEvent[]) => events.reduce(previewAfter, IDLE_PREVIEW);
  const traced: TraceEvent = { kind: "done", answer, svgSrc: "asset://p.svg?v=1" };

  test("a retrace shows the last picture until its answer", () => {
    const tracing = after({ kind: "started" }, traced, { kind: "started" });
    expect([tracing.status, tracing.svgSrc, tracing.pathCount, copyable(tracing)]).toEqual(["running", "asset://p.svg?v=1", 42, true]);
  });

  test("a failed retrace leaves nothing of the last result to show or copy", () => {
    const failed = after({ kind: "started" }, traced, { kind: "started" }, { kind: "failed", error: "unsupported image" });
    expect(failed).toEqual({ ...IDLE_PREVIEW, status: "error", error: "unsupported image" });
    expect(copyable(failed)).toBe(false);
    expect(previewAfter(failed, { kind: "started" })).toEqual({ ...IDLE_PREVIEW, status: "running" });
  });
});
