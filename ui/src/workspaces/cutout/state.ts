// The cutout screen's rules, kept pure: the edit snapshots and their 50-step history, when a
// snapshot selects anything, the request fields it sends, the mask and render sizes tied to the
// displayed size, when a stroke takes a new point, and where an export goes.
import { clamp } from "../../lib/format";
import { baseName, dirName, joinPath, splitFileName } from "../../lib/paths";
import type { Point, Rect } from "../shared/stage/geometry";

export const TOOL_ID = "cutout";
export const HISTORY_LIMIT = 50;
export const HOVER_MS = 75;
export const REFINE_MS = 220;
export const BOX_DRAG_PX = 6; // screen pixels that turn a Smart click into a box drag
export const MIN_BOX_SIDE = 2; // image pixels
export const MIN_RADIUS = 2;
export const MAX_RADIUS = 120;
export const RADIUS_STEP = 4;
export const FULL_REFINE_SIDE = 2560;

export type CutoutTool = "ai" | "keep" | "erase" | "pan";
export type Backdrop = "checker" | "white" | "black" | "green";
export const BACKDROPS: Record<Backdrop, string | null> = { checker: null, white: "#ffffff", black: "#000000", green: "#00b140" };

export interface PromptPoint {
  x: number;
  y: number;
  label: 0 | 1;
}
export interface PromptBox {
  x1: number;
  y1: number;
  x2: number;
  y2: number;
}
export interface Region {
  id: string;
  points: PromptPoint[];
  bbox: PromptBox | null;
  maskLevel: "auto";
}
export interface Stroke {
  mode: "keep" | "erase";
  radius: number;
  hardness: number;
  points: [number, number][];
}
export interface Snapshot {
  region: Region;
  strokes: Stroke[];
}
export interface History {
  past: Snapshot[];
  present: Snapshot;
  future: Snapshot[];
}

const newId = (): string =>
  typeof crypto !== "undefined" && "randomUUID" in crypto ? crypto.randomUUID() : `r-${Math.random().toString(36).slice(2)}`;

export const freshSnapshot = (): Snapshot => ({ region: { id: newId(), points: [], bbox: null, maskLevel: "auto" }, strokes: [] });
export const freshHistory = (): History => ({ past: [], present: freshSnapshot(), future: [] });

// Erase strokes alone select nothing.
export const hasContent = (s: Snapshot): boolean =>
  s.region.points.length > 0 || s.region.bbox !== null || s.strokes.some((k) => k.mode === "keep");

export function commit(h: History, next: Snapshot): History {
  return { past: [...h.past, h.present].slice(-HISTORY_LIMIT), present: next, future: [] };
}
export function undo(h: History): History {
  const previous = h.past[h.past.length - 1];
  if (!previous) return h;
  return { past: h.past.slice(0, -1), present: previous, future: [h.present, ...h.future].slice(0, HISTORY_LIMIT) };
}
export function redo(h: History): History {
  const [next, ...rest] = h.future;
  if (!next) return h;
  return { past: [...h.past, h.present].slice(-HISTORY_LIMIT), present: next, future: rest };
}

export const withPoint = (s: Snapshot, p: PromptPoint): Snapshot => ({ ...s, region: { ...s.region, points: [...s.region.points, p] } });
export const withoutPoint = (s: Snapshot, index: number): Snapshot => ({
  ...s,
  region: { ...s.region, points: s.region.points.filter((_, i) => i !== index) },
});
export const withBox = (s: Snapshot, box: PromptBox): Snapshot => ({ ...s, region: { ...s.region, bbox: box } });
export const withStroke = (s: Snapshot, stroke: Stroke): Snapshot => ({ ...s, strokes: [...s.strokes, stroke] });

// The corners in order, or none when a side is under 2 image pixels.
export function boxFrom(a: Point, b: Point): PromptBox | null {
  const box = { x1: Math.min(a.x, b.x), y1: Math.min(a.y, b.y), x2: Math.max(a.x, b.x), y2: Math.max(a.y, b.y) };
  return box.x2 - box.x1 >= MIN_BOX_SIDE && box.y2 - box.y1 >= MIN_BOX_SIDE ? box : null;
}

// The selection fields every request shares.
export const selection = (sessionId: string, s: Snapshot) => ({
  sessionId,
  regions: [s.region],
  invert: false,
  strokes: s.strokes,
});

// The fast mask's long side follows the displayed size: 768 to 1,536.
export const maskLongSide = (width: number, height: number, fit: number, dpr: number): number =>
  Math.round(clamp(Math.max(width, height) * fit * dpr, 768, 1536));

// Full scale up to 2,560 px; beyond, the displayed size within 1,024 to 2,560; none before a fit is known.
export function renderScale(width: number, height: number, fit: number | null, dpr: number): number | null {
  const long = Math.max(width, height);
  if (long <= FULL_REFINE_SIDE) return 1;
  if (!fit) return null;
  return Math.min(1, clamp(long * fit * dpr, 1024, FULL_REFINE_SIDE) / long);
}

// A new point once the pointer has moved far enough from the last one, in image pixels.
export function extend(stroke: Stroke, p: Point): boolean {
  const last = stroke.points[stroke.points.length - 1];
  if (last && Math.hypot(p.x - last[0], p.y - last[1]) < Math.max(1.5, 0.2 * stroke.radius)) return false;
  stroke.points.push([p.x, p.y]);
  return true;
}

// "{base}_cutout.png" next to the source.
export function exportOutput(path: string): string {
  const { base } = splitFileName(baseName(path));
  return joinPath(dirName(path), `${base}_cutout.png`);
}

// A full-resolution pass over the visible part is worth it only when the base pass ran below full
// scale and the image is shown at least pixel for pixel.
export const needsDetail = (rect: Rect | null, displayScale: number, dpr: number, scale: number | null): rect is Rect =>
  !!rect && rect.width > 0 && rect.height > 0 && displayScale * dpr >= 1 && scale !== null && scale < 0.999;
