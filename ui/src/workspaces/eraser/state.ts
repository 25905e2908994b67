// The eraser screen's rules, kept pure: brush sizes for an image, when a stroke takes a new point,
// what the pending strokes ask for, and where an export goes.
import { clamp } from "../../lib/format";
import { baseName, dirName, joinPath, splitFileName } from "../../lib/paths";
import type { Point } from "../shared/stage/geometry";

export const TOOL_ID = "eraser";
export const AUTO_APPLY_MS = 320; // after the pen lifts, so quick strokes go in one request
export const RADIUS_STEP = 4;
export const MIN_RADIUS = 4;
export const ERASE_COLOR = "#f43f5e";

export type StrokeMode = "erase" | "unmark";
export type EraserTool = "brush" | "unmark" | "pan";

export interface PendingStroke {
  mode: StrokeMode;
  radius: number;
  points: [number, number][];
}

// The default radius and the largest one: 28 and 120 before an image is open.
export const defaultRadius = (width: number, height: number): number =>
  width > 0 && height > 0 ? clamp(Math.round(0.025 * Math.min(width, height)), 10, 60) : 28;
export const largestRadius = (width: number, height: number): number =>
  width > 0 && height > 0 ? clamp(Math.round(0.12 * Math.min(width, height)), 60, 220) : 120;

// A new point once the pointer has moved far enough from the last one, in image pixels.
export function extend(stroke: PendingStroke, p: Point): boolean {
  const last = stroke.points[stroke.points.length - 1];
  if (last && Math.hypot(p.x - last[0], p.y - last[1]) < Math.max(1.5, 0.18 * stroke.radius)) return false;
  stroke.points.push([p.x, p.y]);
  return true;
}

export const anyErase = (strokes: readonly PendingStroke[]): boolean => strokes.some((s) => s.mode === "erase");

export type ExportFormat = "jpeg" | "png" | "webp";

// The source's format where it is JPEG or WebP, else PNG; next to the source as "{base}_erased".
export function exportTarget(path: string, sourceFormat: string | null): { format: ExportFormat; output: string } {
  const format: ExportFormat = sourceFormat === "jpeg" ? "jpeg" : sourceFormat === "webp" ? "webp" : "png";
  const { base } = splitFileName(baseName(path));
  const extension = format === "jpeg" ? "jpg" : format;
  return { format, output: joinPath(dirName(path), `${base}_erased.${extension}`) };
}
