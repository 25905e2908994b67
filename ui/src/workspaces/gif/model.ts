// The GIF editor's one edit record, its defaults, the document made of the clips, and the edit
// history. The record goes to the back end unchanged.
import type { GifMetadata } from "./parse";

export interface GifCropRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export type GifResizeSpec =
  | { mode: "none" }
  | { mode: "width"; width: number }
  | { mode: "height"; height: number }
  | { mode: "maxEdge"; maxEdge: number }
  | { mode: "exact"; width: number; height: number };

export type GifLoopMode = { kind: "keep" } | { kind: "forever" } | { kind: "once" } | { kind: "count"; times: number };

export type GifPlaybackOrder = "forward" | "reverse" | "pingPong";

export type Rotation = 0 | 90 | 180 | 270;

export interface GifEditParams {
  crop: GifCropRect | null;
  rotateDeg: Rotation;
  flipH: boolean;
  flipV: boolean;
  resize: GifResizeSpec;
  trimStart: number;
  trimEnd: number;
  reverse: boolean;
  playbackOrder: GifPlaybackOrder;
  speed: number;
  frameSkip: number;
  maxFps: number | null;
  loopMode: GifLoopMode;
  lossy: number;
  colors: number | null;
  optimizeLevel: number;
  targetBytes: number | null;
}

// One input GIF: the probe's fields with where it comes from.
export interface GifClip extends Pick<
  GifMetadata,
  "width" | "height" | "frameCount" | "frameDelaysCs" | "totalDurationMs" | "avgFps" | "loopCount" | "hasTransparency" | "colorCount"
> {
  id: string;
  path: string;
  name: string;
  directory: string;
  src: string;
  sizeBytes: number;
}

export type GifDocument = Omit<GifClip, "id">;

export const defaultParams = (frameCount: number): GifEditParams => ({
  crop: null,
  rotateDeg: 0,
  flipH: false,
  flipV: false,
  resize: { mode: "none" },
  trimStart: 0,
  trimEnd: Math.max(0, frameCount - 1),
  reverse: false,
  playbackOrder: "forward",
  speed: 1,
  frameSkip: 1,
  maxFps: null,
  loopMode: { kind: "keep" },
  lossy: 0,
  colors: null,
  optimizeLevel: 3,
  targetBytes: null,
});

let clipCounter = 0;
export const newClipId = (): string => `gif-clip-${++clipCounter}`;

const sameSize = (a: { width: number; height: number }, b: { width: number; height: number }) =>
  a.width === b.width && a.height === b.height;

export function documentOf(clips: readonly GifClip[]): GifDocument | null {
  if (clips.length === 0) return null;
  const { id: _id, ...first } = clips[0];
  if (clips.length === 1) return first;
  const frameDelaysCs = clips.flatMap((c) => c.frameDelaysCs);
  const totalDurationMs = clips.reduce((sum, c) => sum + c.totalDurationMs, 0);
  const frameCount = frameDelaysCs.length;
  return {
    ...first,
    frameDelaysCs,
    frameCount,
    totalDurationMs,
    sizeBytes: clips.reduce((sum, c) => sum + c.sizeBytes, 0),
    hasTransparency: clips.some((c) => c.hasTransparency || !sameSize(c, clips[0])),
    colorCount: Math.max(...clips.map((c) => c.colorCount)),
    avgFps: totalDurationMs > 0 ? Math.round((frameCount * 10000) / totalDurationMs) / 10 : 0,
  };
}

export const effectiveOrder = (p: Pick<GifEditParams, "playbackOrder" | "reverse">): GifPlaybackOrder =>
  p.playbackOrder !== "forward" ? p.playbackOrder : p.reverse ? "reverse" : "forward";

export const isWholeCrop = (crop: GifCropRect | null, width: number, height: number): boolean =>
  !crop || (crop.x <= 0 && crop.y <= 0 && crop.width >= width && crop.height >= height);

const sameResize = (a: GifResizeSpec, b: GifResizeSpec) => JSON.stringify(a) === JSON.stringify(b);
const sameLoop = (a: GifLoopMode, b: GifLoopMode) =>
  a.kind === b.kind && (a.kind !== "count" || a.times === (b as { times: number }).times);

export function hasEdits(doc: GifDocument | null, clips: readonly GifClip[], p: GifEditParams): boolean {
  if (!doc) return false;
  if (clips.length > 1) return true;
  const d = defaultParams(doc.frameCount);
  return (
    !isWholeCrop(p.crop, doc.width, doc.height) ||
    p.rotateDeg !== d.rotateDeg ||
    p.flipH !== d.flipH ||
    p.flipV !== d.flipV ||
    !sameResize(p.resize, d.resize) ||
    p.trimStart !== d.trimStart ||
    p.trimEnd !== d.trimEnd ||
    effectiveOrder(p) !== effectiveOrder(d) ||
    Math.abs(p.speed - d.speed) > 0.0001 ||
    p.frameSkip !== d.frameSkip ||
    p.maxFps !== d.maxFps ||
    !sameLoop(p.loopMode, d.loopMode) ||
    p.lossy !== d.lossy ||
    p.colors !== d.colors ||
    p.optimizeLevel !== d.optimizeLevel ||
    p.targetBytes !== d.targetBytes
  );
}

// After the clip list changed: a trim over every frame stays whole, any other is kept inside the
// new range; a new first-clip size drops the crop.
export function paramsForClips(before: readonly GifClip[], after: readonly GifClip[], p: GifEditParams): GifEditParams {
  const oldCount = before.reduce((sum, c) => sum + c.frameCount, 0);
  const newCount = after.reduce((sum, c) => sum + c.frameCount, 0);
  const last = Math.max(0, newCount - 1);
  const whole = Math.min(p.trimStart, p.trimEnd) <= 0 && Math.max(p.trimStart, p.trimEnd) >= oldCount - 1;
  const trimEnd = whole ? last : Math.min(p.trimEnd, last);
  const trimStart = whole ? 0 : Math.min(Math.max(0, p.trimStart), trimEnd);
  const sizeChanged = !before[0] || !after[0] || !sameSize(before[0], after[0]);
  return { ...p, trimStart, trimEnd, crop: sizeChanged ? null : p.crop };
}

// Undo and redo over (clips, parameters) snapshots.
export interface Snapshot {
  clips: readonly GifClip[];
  params: GifEditParams;
}

export interface History {
  past: Snapshot[];
  present: Snapshot;
  future: Snapshot[];
}

export const HISTORY_LIMIT = 50;

export const sameSnapshot = (a: Snapshot, b: Snapshot): boolean =>
  a.clips.length === b.clips.length &&
  a.clips.every((c, i) => c.id === b.clips[i].id) &&
  JSON.stringify(a.params) === JSON.stringify(b.params);

const keep = (list: Snapshot[]) => list.slice(-HISTORY_LIMIT);

export const startHistory = (present: Snapshot): History => ({ past: [], present, future: [] });

export function record(h: History, next: Snapshot): History {
  if (sameSnapshot(h.present, next)) return h;
  return { past: keep([...h.past, h.present]), present: next, future: [] };
}

export function undo(h: History): History {
  if (h.past.length === 0) return h;
  return { past: h.past.slice(0, -1), present: h.past[h.past.length - 1], future: keep([...h.future, h.present]) };
}

export function redo(h: History): History {
  if (h.future.length === 0) return h;
  return { past: keep([...h.past, h.present]), present: h.future[h.future.length - 1], future: h.future.slice(0, -1) };
}

// A drag updates the present live; on release its starting snapshot is recorded once.
export const updateLive = (h: History, next: Snapshot): History => ({ ...h, present: next });

export function commitDrag(h: History, start: Snapshot): History {
  if (sameSnapshot(h.present, start)) return h;
  return { past: keep([...h.past, start]), present: h.present, future: [] };
}
