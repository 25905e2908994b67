// Where an image is cut, worked out in the page with the back end's own arithmetic so that the
// lines drawn over the preview are the tiles that get written: a grid cut at
// floor((i·L + floor(n/2)) / n), fixed tiles with the remainder kept whole as the last one.
import { splitFileName } from "../../lib/paths";
import type { OutputFormat } from "../shared/formats";

export const MAX_GRID = 20;
export const MAX_TILES = 400;

export type ModeKind = "grid" | "fixedSize";
export type FixedAxis = "height" | "width" | "both";
export type PlanError = "invalidInput" | "singleTile" | "tooSmall" | "tooManyTiles";

export interface CutSettings {
  modeKind: ModeKind;
  rows: number;
  cols: number;
  fixedAxis: FixedAxis;
  tileWidth: number;
  tileHeight: number;
}

export interface SplitPlan {
  xCuts: number[];
  yCuts: number[];
  rows: number;
  cols: number;
  tileCount: number;
  minTileWidth: number;
  maxTileWidth: number;
  minTileHeight: number;
  maxTileHeight: number;
  valid: boolean;
  error: PlanError | null;
}

/** Grid cuts of one side: 0, the rounded shares, the side itself. */
export function gridCuts(length: number, count: number): number[] {
  const cuts = [0];
  const half = Math.floor(count / 2);
  for (let i = 1; i < count; i += 1) cuts.push(Math.floor((i * length + half) / count));
  cuts.push(length);
  return cuts;
}

/** Fixed cuts of one side: every `tile` pixels while inside it, then the side; no size, no cut. */
export function fixedCuts(length: number, tile: number | null): number[] {
  const cuts = [0];
  if (tile !== null) for (let at = tile; at < length; at += tile) cuts.push(at);
  cuts.push(length);
  return cuts;
}

const spans = (cuts: readonly number[]): number[] => cuts.slice(1).map((cut, i) => cut - cuts[i]);

function planOf(xCuts: number[], yCuts: number[], error: PlanError | null): SplitPlan {
  const widths = spans(xCuts);
  const heights = spans(yCuts);
  const rows = heights.length;
  const cols = widths.length;
  return {
    xCuts,
    yCuts,
    rows,
    cols,
    tileCount: rows * cols,
    minTileWidth: cols > 0 ? Math.min(...widths) : 0,
    maxTileWidth: cols > 0 ? Math.max(...widths) : 0,
    minTileHeight: rows > 0 ? Math.min(...heights) : 0,
    maxTileHeight: rows > 0 ? Math.max(...heights) : 0,
    valid: error === null,
    error,
  };
}

// An image the settings cannot split is shown whole, as one tile.
const whole = (width: number, height: number, error: PlanError): SplitPlan => planOf([0, width], [0, height], error);

/** The cut plan of a `width` × `height` image under `settings`. */
export function splitPlan(width: number, height: number, settings: CutSettings): SplitPlan {
  if (!(width > 0) || !(height > 0)) return planOf([], [], "invalidInput");
  if (settings.modeKind === "grid") {
    const rows = Math.round(settings.rows);
    const cols = Math.round(settings.cols);
    const inRange = (n: number) => n >= 1 && n <= MAX_GRID;
    if (!inRange(rows) || !inRange(cols)) return whole(width, height, "invalidInput");
    if (rows === 1 && cols === 1) return whole(width, height, "singleTile");
    if (width < cols || height < rows) return whole(width, height, "tooSmall");
    if (rows * cols > MAX_TILES) return whole(width, height, "tooManyTiles");
    return planOf(gridCuts(width, cols), gridCuts(height, rows), null);
  }
  const { fixedAxis } = settings;
  const tileWidth = fixedAxis === "height" ? null : Math.round(settings.tileWidth);
  const tileHeight = fixedAxis === "width" ? null : Math.round(settings.tileHeight);
  const usable = (size: number | null) => size === null || size >= 1;
  if ((tileWidth === null && tileHeight === null) || !usable(tileWidth) || !usable(tileHeight)) {
    return whole(width, height, "invalidInput");
  }
  const cols = tileWidth === null ? 1 : Math.ceil(width / tileWidth);
  const rows = tileHeight === null ? 1 : Math.ceil(height / tileHeight);
  if (rows * cols > MAX_TILES) return whole(width, height, "tooManyTiles");
  return planOf(fixedCuts(width, tileWidth), fixedCuts(height, tileHeight), null);
}

const range = (low: number, high: number): string => (low === high ? String(low) : `${low}–${high}`);

/** "333–334 × 250": the tile width and height, or their smallest and largest; "—" without tiles. */
export function tileSizeText(plan: SplitPlan): string {
  if (!plan.valid || plan.tileCount === 0) return "—";
  return `${range(plan.minTileWidth, plan.maxTileWidth)} × ${range(plan.minTileHeight, plan.maxTileHeight)}`;
}

const TILE_EXTENSIONS: Readonly<Record<OutputFormat, string>> = { jpeg: "jpg", png: "png", webp: "webp" };

/** Digits of the tile numbers: as many as the count has, at least two. */
export const numberWidth = (count: number): number => Math.max(2, String(Math.max(0, Math.floor(count))).length);

export const tileNumber = (index: number, count: number): string => String(index).padStart(numberWidth(count), "0");

/** "beach_01.png … beach_09.png": the first and last tile names of `count` tiles. */
export function namingPreview(fileName: string, count: number, format: OutputFormat): string {
  const stem = splitFileName(fileName).base || "image";
  const name = (index: number) => `${stem}_${tileNumber(index, count)}.${TILE_EXTENSIONS[format]}`;
  return count > 1 ? `${name(1)} … ${name(count)}` : name(1);
}
