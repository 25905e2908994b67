// Names the GIF editor writes: the exported file, the frame files and their folder; the
// compression presets and how a few values read.
import { formatDecimal } from "../../lib/format";
import { joinPath } from "../../lib/paths";
import { outputPathOf, type OutputSettings } from "../shared/naming";
import type { GifClip, GifEditParams } from "./model";

export const EDIT_SUFFIX = "-edited";

export const exportPathOf = (first: Pick<GifClip, "name" | "directory">, output: OutputSettings): string =>
  outputPathOf(first, output, ".gif");

export type SplitFormat = "png" | "jpg" | "gif" | "webp";
export const SPLIT_FORMATS: readonly SplitFormat[] = ["png", "jpg", "gif", "webp"];

// The name without its extension: "" for ".gif".
const stemOf = (name: string) => name.replace(/\.[^.]*$/, "");

export const splitPrefix = (name: string): string => stemOf(name) || "frame";

export const splitSubfolder = (doc: Pick<GifClip, "name" | "directory">): string =>
  joinPath(doc.directory, `${stemOf(doc.name) || "gif"}_frames`);

// "clip_001.png … clip_120.png": indices from 1, padded to max(3, digits of the count).
export function splitNames(prefix: string, count: number, format: SplitFormat): string {
  const width = Math.max(3, String(count).length);
  const name = (i: number) => `${prefix}_${String(i).padStart(width, "0")}.${format}`;
  return count <= 1 ? name(1) : `${name(1)} … ${name(count)}`;
}

export const COMPRESSION_PRESETS = [
  { id: "lossless", lossy: 0, colors: null },
  { id: "light", lossy: 30, colors: null },
  { id: "balanced", lossy: 80, colors: 128 },
  { id: "strong", lossy: 140, colors: 64 },
] as const;

export const presetOf = (p: Pick<GifEditParams, "lossy" | "colors">) =>
  COMPRESSION_PRESETS.find((preset) => preset.lossy === p.lossy && preset.colors === p.colors)?.id ?? null;

// "1.5×", "2×", "0.75×".
export const speedLabel = (speed: number): string =>
  `${Number.isInteger(Math.round(speed * 100) / 100) ? formatDecimal(speed) : formatDecimal(speed, 2, true)}×`;

export const MIB = 1_048_576;
export const KIB = 1024;
export const MIN_TARGET_BYTES = 4096;

// A typed target size in bytes, or null when the entry is not a positive number.
export function targetFromEntry(text: string, unit: "MB" | "KB"): number | null {
  const value = Number(text);
  if (!Number.isFinite(value) || value <= 0) return null;
  return Math.max(MIN_TARGET_BYTES, Math.round(value * (unit === "MB" ? MIB : KIB)));
}

export const targetEntry = (bytes: number, unit: "MB" | "KB"): string =>
  unit === "MB" ? (bytes / MIB).toFixed(2) : String(Math.round(bytes / KIB));

// A whole number clamped to a range; an unreadable entry counts as the fallback.
export function wholeEntry(text: string, low: number, high: number, fallback: number): number {
  const value = Math.round(Number(text));
  return Number.isFinite(value) && text.trim() !== "" ? Math.min(high, Math.max(low, value)) : fallback;
}
