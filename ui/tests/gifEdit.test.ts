// The GIF edit model: orientation normal form, crop mapping and dragging, output size, the
// timing plan and playback clock, time formats, clip-list changes and the history.
import { describe, expect, it } from "vitest";
import {
  defaultParams,
  documentOf,
  hasEdits,
  paramsForClips,
  record,
  redo,
  startHistory,
  undo,
  updateLive,
  commitDrag,
  type GifClip,
  type GifEditParams,
} from "../src/workspaces/gif/model";
import {
  dragCrop,
  largestBox,
  orient,
  outputSize,
  storedCrop,
  toOriented,
  toSource,
  type OrientationOp,
} from "../src/workspaces/gif/geometry";
import { advancePlayback, formatDuration, formatTimeline, timingPlan } from "../src/workspaces/gif/timing";
import { renderKey, renderedPreview } from "../src/workspaces/gif/preview";
import { exportPathOf, presetOf, speedLabel, splitNames, splitPrefix, splitSubfolder, targetFromEntry } from "../src/workspaces/gif/naming";

const params = (p: Partial<GifEditParams> = {}, n = 10): GifEditParams => ({ ...defaultParams(n), ...p });
const clip = (id: string, width = 100, height = 50, frames = 4): GifClip => ({
  id,
  path: `/p/${id}.gif`,
  name: `${id}.gif`,
  directory: "/p",
  src: "",
  sizeBytes: 1000,
  width,
  height,
  frameCount: frames,
  frameDelaysCs: new Array(frames).fill(10),
  totalDurationMs: frames * 100,
  avgFps: 10,
  loopCount: 0,
  hasTransparency: false,
  colorCount: 64,
});

describe("orientation", () => {
  it.each<[string, OrientationOp[], number, boolean]>([
    ["flip vertical then rotate right", ["flipV", "right"], 90, true],
    ["rotate right twice", ["right", "right"], 180, false],
    ["rotate left from a flip", ["flipH", "left"], 90, true],
    ["a half turn and back", ["half", "half"], 0, false],
    ["reset rotation keeps the flip", ["flipH", "right", "resetRotation"], 0, true],
    ["reset flip keeps the rotation", ["flipV", "resetFlip"], 180, false],
  ])("%s", (_what, ops, rotateDeg, flipH) => {
    let p = { rotateDeg: 0 as const, flipH: false, flipV: false } as Pick<GifEditParams, "rotateDeg" | "flipH" | "flipV">;
    for (const op of ops) p = orient(p, op);
    expect(p).toEqual({ rotateDeg, flipH, flipV: false });
  });

  it("reads a stored vertical flip as a half turn and a mirror", () => {
    expect(orient({ rotateDeg: 90, flipH: false, flipV: true }, "flipH")).toEqual({ rotateDeg: 270, flipH: false, flipV: false });
  });
});

describe("crop geometry", () => {
  const source = { width: 100, height: 50 };
  const crop = { x: 10, y: 5, width: 30, height: 20 };
  it.each([
    [0, false, { x: 10, y: 5, width: 30, height: 20 }],
    [90, false, { x: 25, y: 10, width: 20, height: 30 }],
    [180, false, { x: 60, y: 25, width: 30, height: 20 }],
    [270, false, { x: 5, y: 60, width: 20, height: 30 }],
    [0, true, { x: 60, y: 5, width: 30, height: 20 }],
    [90, true, { x: 5, y: 10, width: 20, height: 30 }],
  ] as const)("rotation %i, mirrored %s: there and back", (r, h, oriented) => {
    expect(toOriented(crop, source, r, h)).toEqual(oriented);
    expect(toSource(oriented, source, r, h)).toEqual(crop);
  });

  it("stores a whole-frame box as null and clamps what sticks out", () => {
    expect(storedCrop({ x: -5, y: 0, width: 200, height: 100 }, source, 90, false)).toBeNull();
    expect(storedCrop({ x: 40, y: 90, width: 50, height: 50 }, source, 0, false)).toEqual({ x: 40, y: 49, width: 50, height: 1 });
  });

  it.each([
    [16 / 9, { width: 100, height: 100 }, { x: 0, y: 22, width: 100, height: 56 }],
    [9 / 16, { width: 100, height: 100 }, { x: 22, y: 0, width: 56, height: 100 }],
    [1, { width: 300, height: 100 }, { x: 100, y: 0, width: 100, height: 100 }],
  ])("largest box of aspect %f in %o", (a, frame, box) => {
    expect(largestBox(a, frame)).toEqual(box);
  });

  const frame = { width: 200, height: 100 };
  const start = { x: 50, y: 25, width: 100, height: 50 };
  it.each([
    ["a move stays inside", { handle: "move", dx: 500, dy: -500 }, { x: 100, y: 0, width: 100, height: 50 }],
    ["an east edge keeps the smallest side", { handle: "e", dx: -300, dy: 0 }, { x: 50, y: 25, width: 16, height: 50 }],
    ["a north-west corner to the edge", { handle: "nw", dx: -80, dy: -80 }, { x: 0, y: 0, width: 150, height: 75 }],
    ["a south edge with 2:1 grows both, centred", { handle: "s", dx: 0, dy: 10, aspect: 2 }, { x: 40, y: 25, width: 120, height: 60 }],
    [
      "a south-east corner with 2:1 stops at the bottom",
      { handle: "se", dx: 100, dy: 0, aspect: 2 },
      { x: 50, y: 25, width: 150, height: 75 },
    ],
    ["a west edge with 1:1 overflowing the height", { handle: "w", dx: -50, dy: 0, aspect: 1 }, { x: 50, y: 0, width: 100, height: 100 }],
  ] as const)("%s", (_what, d, box) => {
    expect(dragCrop({ start, aspect: null, ...d }, frame)).toEqual(box);
  });

  it.each([
    [{ mode: "none" }, null, 0, [100, 50]],
    [{ mode: "width", width: 40 }, null, 0, [40, 20]],
    [{ mode: "height", height: 10 }, null, 90, [5, 10]],
    [{ mode: "maxEdge", maxEdge: 200 }, null, 0, [100, 50]],
    [{ mode: "maxEdge", maxEdge: 33 }, { x: 0, y: 0, width: 66, height: 50 }, 0, [33, 25]],
    [{ mode: "exact", width: 7, height: 9 }, null, 0, [7, 9]],
    [{ mode: "width", width: 1 }, null, 0, [1, 1]],
  ] as const)("output size of %o", (resize, crop, rotateDeg, [w, h]) => {
    expect(outputSize({ resize, crop, rotateDeg, flipH: false }, source)).toEqual({ width: w, height: h });
  });
});

describe("timing plan", () => {
  const plan = (delays: number[], p: Partial<GifEditParams>, trim?: { start: number; end: number }) =>
    timingPlan(delays, params(p, delays.length), trim);
  const twos = new Array(10).fill(2);
  it.each([
    [
      "speed 0.5 doubles every delay",
      twos,
      { speed: 0.5 },
      [
        [0, 4],
        [1, 4],
        [2, 4],
        [3, 4],
        [4, 4],
        [5, 4],
        [6, 4],
        [7, 4],
        [8, 4],
        [9, 4],
      ],
      0,
    ],
    [
      "speed 2 on 2 pairs frames up",
      twos,
      { speed: 2 },
      [
        [1, 2],
        [3, 2],
        [5, 2],
        [7, 2],
        [9, 2],
      ],
      5,
    ],
    [
      "max 20 fps merges to at least 5",
      twos.slice(0, 6),
      { maxFps: 20 },
      [
        [2, 6],
        [5, 6],
      ],
      0,
    ],
    [
      "keep 1 of 3",
      [10, 10, 10, 10],
      { frameSkip: 3 },
      [
        [0, 30],
        [3, 10],
      ],
      0,
    ],
    [
      "ping-pong",
      [10, 10, 10, 10],
      { playbackOrder: "pingPong" },
      [
        [0, 10],
        [1, 10],
        [2, 10],
        [3, 10],
        [2, 10],
        [1, 10],
      ],
      0,
    ],
    [
      "reverse through the old flag",
      [10, 20, 30],
      { reverse: true },
      [
        [2, 30],
        [1, 20],
        [0, 10],
      ],
      0,
    ],
    [
      "a trim given in either order",
      [10, 20, 30, 40],
      { trimStart: 2, trimEnd: 1 },
      [
        [1, 20],
        [2, 30],
      ],
      0,
    ],
    [
      "a last remainder joins the last frame",
      [3, 3, 1],
      { speed: 1.5 },
      [
        [0, 2],
        [1, 3],
      ],
      1,
    ],
    ["one short frame alone is shown at the floor", [1], { maxFps: 10 }, [[0, 10]], 0],
    ["a missing delay counts 10, a zero 1", [Number.NaN, 0], {}, [[0, 11]], 1],
  ] as const)("%s", (_what, delays, p, frames, dropped) => {
    const result = plan([...delays], p as Partial<GifEditParams>);
    expect(result.frames.map((f) => [f.index, f.delayCs])).toEqual(frames);
    expect(result.dropped).toBe(dropped);
    expect(result.durationMs).toBe(frames.reduce((sum, [, d]) => sum + d, 0) * 10);
  });

  it("uses the working trim while trimming, and reports the rate", () => {
    const result = plan([10, 10, 10, 10], { trimEnd: 3 }, { start: 1, end: 2 });
    expect(result).toMatchObject({ count: 2, durationMs: 200, avgFps: 10 });
  });
});

describe("playback clock", () => {
  const p = timingPlan([5, 3, 10], params({}, 3));
  it.each([
    ["holds a frame for its delay", 0, { position: 0, clockMs: 0 }, 40, 0, 40],
    ["moves on past it", 0, { position: 0, clockMs: 40 }, 30, 1, 20],
    ["a long pause counts 200 ms at most", 0, { position: 0, clockMs: 0 }, 5000, 0, 20],
    ["a frame outside the plan restarts it", 7, { position: 1, clockMs: 50 }, 16, 0, 0],
  ])("%s", (_what, shown, clock, elapsed, frame, clockMs) => {
    const next = advancePlayback(p, shown, clock, elapsed);
    expect([next.frame, Math.round(next.clock.clockMs)]).toEqual([frame, clockMs]);
  });

  it("steps at most 8 frames per display frame and keeps its place in a ping-pong", () => {
    const pong = timingPlan([2, 2, 2, 2], params({ playbackOrder: "pingPong" }, 4));
    const next = advancePlayback(pong, 2, { position: 4, clockMs: 0 }, 21);
    expect(next).toEqual({ frame: 1, clock: { position: 5, clockMs: 1 } });
    const fast = timingPlan(new Array(20).fill(2), params({}, 20));
    expect(advancePlayback(fast, 0, { position: 0, clockMs: 0 }, 200).frame).toBe(8);
  });
});

describe("time formats", () => {
  it.each([
    [0, "00:00.0", "0.0s"],
    [4240, "00:04.2", "4.2s"],
    [42_000, "00:42.0", "42s"],
    [65_000, "01:05.0", "1m05s"],
    [59_700, "00:59.7", "1m00s"],
  ])("%i ms", (ms, timeline, duration) => {
    expect([formatTimeline(ms), formatDuration(ms)]).toEqual([timeline, duration]);
  });
});

describe("document, edits and clip changes", () => {
  it("joins clips: delays in order, sizes summed, transparency for a size mismatch", () => {
    const doc = documentOf([clip("a", 100, 50, 2), clip("b", 80, 50, 3)])!;
    expect(doc).toMatchObject({
      width: 100,
      height: 50,
      frameCount: 5,
      sizeBytes: 2000,
      totalDurationMs: 500,
      avgFps: 10,
      hasTransparency: true,
    });
  });

  it.each([
    ["defaults", {}, false],
    ["a whole-frame crop", { crop: { x: 0, y: 0, width: 100, height: 50 } }, false],
    ["a speed within 0.0001", { speed: 1.00005 }, false],
    ["forward with playbackOrder set", { playbackOrder: "forward" as const }, false],
    ["a real crop", { crop: { x: 1, y: 0, width: 99, height: 50 } }, true],
    ["a loop count", { loopMode: { kind: "count" as const, times: 3 } }, true],
    ["a trim", { trimEnd: 2 }, true],
  ])("has edits with %s: %s", (_what, p, expected) => {
    const clips = [clip("a")];
    expect(hasEdits(documentOf(clips), clips, params(p, 4))).toBe(expected);
  });

  it.each([
    ["a whole trim grows with the clips", { trimStart: 0, trimEnd: 3 }, [clip("a"), clip("b")], [0, 7], true],
    ["a partial trim is kept", { trimStart: 1, trimEnd: 2 }, [clip("a"), clip("b")], [1, 2], true],
    ["a trim past the new end is clamped", { trimStart: 3, trimEnd: 3 }, [clip("a", 100, 50, 2)], [1, 1], true],
    ["a new first size drops the crop", { trimStart: 0, trimEnd: 3 }, [clip("c", 60, 60), clip("a")], [0, 7], false],
  ])("%s", (_what, p, after, [start, end], keepsCrop) => {
    const crop = { x: 1, y: 1, width: 10, height: 10 };
    const next = paramsForClips([clip("a")], after, params({ ...p, crop }, 4));
    expect([next.trimStart, next.trimEnd, next.crop !== null]).toEqual([start, end, keepsCrop]);
  });
});

describe("history", () => {
  const clips = [clip("a")];
  const at = (speed: number) => ({ clips, params: params({ speed }) });
  it("records changes, keeps 50, skips a change to the same state, undoes and redoes", () => {
    let h = startHistory(at(1));
    for (let i = 1; i <= 51; i++) h = record(h, at(1 + i / 100));
    expect(h.past).toHaveLength(50);
    expect(h.past[0].params.speed).toBe(1.01);
    expect(record(h, at(1.51))).toBe(h);
    h = undo(undo(h));
    expect(h.present.params.speed).toBe(1.49);
    h = redo(h);
    expect([h.present.params.speed, h.future.length]).toEqual([1.5, 1]);
    expect(record(h, at(3)).future).toEqual([]);
  });

  it("a drag enters the history once, and not at all when it ends where it began", () => {
    const h = startHistory(at(1));
    const start = h.present;
    const moved = updateLive(updateLive(h, at(1.5)), at(2));
    expect(commitDrag(moved, start).past).toEqual([start]);
    expect(commitDrag(updateLive(moved, at(1)), start).past).toEqual([]);
  });
});

describe("a render's answer", () => {
  const clips = [clip("a")];
  const start = startHistory({ clips, params: params({}, 4) });
  const result = { output: "/tmp/p.gif", width: 100, height: 50, bytesOut: 900 };
  // The render is made for `start`; the history has moved to `now` when its answer arrives.
  it.each([
    ["nothing changed meanwhile", false, start],
    ["a parameter changed meanwhile", true, record(start, { clips, params: params({ lossy: 80 }, 4) })],
    ["a clip was added meanwhile", true, record(start, { clips: [...clips, clip("b")], params: params({}, 8) })],
    ["a change was undone before the answer", false, undo(record(start, { clips, params: params({ speed: 2 }, 4) }))],
  ])("%s: stale %s", (_what, stale, now) => {
    const state = renderedPreview("asset://p.gif?v=1", result, renderKey(start.present), renderKey(now.present));
    expect(state).toEqual({ status: "done", done: { url: "asset://p.gif?v=1", result }, error: null, stale });
  });
});

describe("names and entries", () => {
  it.each([
    ["clip", 1, "png", "clip_001.png"],
    ["clip", 120, "jpg", "clip_001.jpg … clip_120.jpg"],
    ["frame", 2000, "webp", "frame_0001.webp … frame_2000.webp"],
  ] as const)("%s × %i as %s", (prefix, count, format, names) => {
    expect(splitNames(prefix, count, format)).toBe(names);
  });

  it("falls back to frame and gif for names without a stem, and puts the frames beside the document", () => {
    expect([splitPrefix(".gif"), splitPrefix("cat.gif")]).toEqual(["frame", "cat"]);
    expect(splitSubfolder({ name: "cat.gif", directory: "/p" })).toBe("/p/cat_frames");
    expect(
      exportPathOf(
        { name: "cat.gif", directory: "/p" },
        { saveMode: "original", outputDir: null, suffixEnabled: false, suffix: "-edited" },
      ),
    ).toBe("/p/cat-edited.gif");
  });

  it.each([
    ["2.5", "MB", 2_621_440],
    ["300", "KB", 307_200],
    ["1", "KB", 4096],
    ["0", "MB", null],
    ["x", "MB", null],
  ] as const)("a target of %s %s", (entry, unit, bytes) => {
    expect(targetFromEntry(entry, unit)).toBe(bytes);
  });

  it("reads presets and speeds as the inspector shows them", () => {
    expect([presetOf({ lossy: 80, colors: 128 }), presetOf({ lossy: 80, colors: null })]).toEqual(["balanced", null]);
    expect([speedLabel(2), speedLabel(1.5), speedLabel(0.75)]).toEqual(["2×", "1.50×", "0.75×"]);
  });
});
