// The watermark screen's records and pure steps: the parameters and the configuration sent, the
// output format and name of an item, and the geometry of the live preview, which repeats the
// back end's arithmetic so that the preview and the written file agree.
import type { ItemResult } from "../shared/batchRun";
import { OUTPUT_EXTENSIONS, outputFormatOf, type OutputChoice, type OutputFormat, type SourceFormat } from "../shared/formats";
import { applyFileResult, isRunnable, runLabelKey, type ImageItem } from "../shared/items";
import { outputPathOf, outputTarget, type OutputSettings } from "../shared/naming";
import { fileExtension } from "../../lib/paths";

export type WatermarkKind = "text" | "image";
export type SizeMode = "percent" | "px";
export type Position = "fixed" | "tile";
export const ANCHORS = ["topLeft", "top", "topRight", "left", "center", "right", "bottomLeft", "bottom", "bottomRight"] as const;
export type Anchor = (typeof ANCHORS)[number];
export type { OutputChoice };

export interface WatermarkPicture {
  path: string;
  name: string;
  src: string;
  width: number;
  height: number;
}

export interface WatermarkParams {
  kind: WatermarkKind;
  text: string;
  fontFamily: string | null;
  color: string;
  image: WatermarkPicture | null;
  size: number;
  sizeMode: SizeMode;
  rotation: number;
  opacity: number;
  position: Position;
  anchor: Anchor;
  margin: number;
  gapX: number;
  gapY: number;
  outputFormat: OutputChoice;
  quality: number;
  background: string;
}

export const DEFAULT_PARAMS: WatermarkParams = {
  kind: "text",
  text: "Velmora",
  fontFamily: null,
  color: "#FFFFFF",
  image: null,
  size: 5,
  sizeMode: "percent",
  rotation: 0,
  opacity: 40,
  position: "fixed",
  anchor: "center",
  margin: 24,
  gapX: 32,
  gapY: 32,
  outputFormat: "original",
  quality: 90,
  background: "#FFFFFF",
};

export const RANGES = {
  percent: { min: 1, max: 100 },
  px: { min: 8, max: 2000 },
  rotation: { min: -180, max: 180 },
  opacity: { min: 1, max: 100 },
  margin: { min: 0, max: 1000 },
  gap: { min: 0, max: 2000 },
  quality: { min: 10, max: 100 },
} as const;

export const TEXT_SWATCHES = ["#FFFFFF", "#000000", "#808080", "#D93025"] as const;
export const ROTATION_PRESETS = [-45, -30, 0, 30, 45] as const;
export const DEFAULT_SUFFIX = "-watermarked";
export const LAYOUT_KEY = "velmora-watermark-layout-v2";
export const WATERMARK_EXTENSIONS = ["jpg", "jpeg", "png", "webp", "heic", "heif", "tif", "tiff"];

export type WatermarkItem = ImageItem<SourceFormat> & { outputFormat: OutputFormat | null };

export interface WatermarkOutcome {
  width: number;
  height: number;
  sourceFormat: SourceFormat;
  bytesOut: number;
  output: string;
  format: OutputFormat;
  elapsedMs: number;
  warnings: { code: string; detail?: string }[];
}

// ---- The configuration and requests sent -------------------------------------------------

export const usableWatermark = (p: WatermarkParams): boolean => (p.kind === "text" ? p.text.trim() !== "" : !!p.image?.path);

export function watermarkConfigOf(p: WatermarkParams): Record<string, unknown> {
  const config: Record<string, unknown> = { kind: p.kind, text: p.text };
  const family = p.fontFamily?.trim();
  if (p.kind === "text" && family) config.fontFamily = family;
  if (p.kind === "text") config.color = p.color;
  if (p.kind === "image" && p.image) config.imagePath = p.image.path;
  return {
    ...config,
    size: p.size,
    sizeMode: p.sizeMode,
    rotation: p.rotation,
    opacity: p.opacity,
    position: p.position,
    anchor: p.anchor,
    margin: p.margin,
    gapX: p.gapX,
    gapY: p.gapY,
  };
}

export { outputFormatOf };

export function outputExtensionOf(name: string, source: SourceFormat | null, format: OutputFormat): string {
  const own = fileExtension(name);
  return source === format && own ? `.${own.toLowerCase()}` : OUTPUT_EXTENSIONS[format];
}

export function requestFor(item: WatermarkItem, p: WatermarkParams, settings: OutputSettings) {
  const format = outputFormatOf(item.format, p.outputFormat);
  const path = outputPathOf(item, settings, outputExtensionOf(item.name, item.format, format));
  const target = outputTarget(item, path);
  return {
    input: item.path,
    output: target.output,
    watermark: watermarkConfigOf(p),
    format,
    quality: p.quality,
    ...(format === "jpeg" ? { background: p.background } : {}),
    overwrite: target.overwrite,
  };
}
export type WatermarkRequest = ReturnType<typeof requestFor>;

export function applyResult(item: WatermarkItem, result: ItemResult<WatermarkOutcome>, failedText: string): WatermarkItem {
  const next = applyFileResult(item, result, failedText);
  if (result.kind !== "done") return next;
  const o = result.outcome;
  return { ...next, width: o.width, height: o.height, format: o.sourceFormat, outputFormat: o.format };
}

export const actionLabelKey = (items: readonly WatermarkItem[]) =>
  runLabelKey(items.filter(isRunnable), "tool.watermark.action", "watermark.rerun");

// ---- Sizes ---------------------------------------------------------------------------------

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

// The mark's size in pixels on a w × h image: the font size of text, the width of a picture.
export function effectiveSize(p: Pick<WatermarkParams, "size" | "sizeMode">, w: number, h: number): number {
  const s = p.sizeMode === "percent" ? (p.size / 100) * Math.min(w, h) : p.size;
  return clamp(s, 4, 4096);
}

// The size carried into the other unit against the shorter side of the first sized item.
export function convertSize(size: number, from: SizeMode, to: SizeMode, reference: number): number {
  if (from === to) return size;
  if (to === "px") return Math.min(2000, Math.max(8, Math.round((size / 100) * reference)));
  return Math.min(100, Math.max(1, Math.round((size / reference) * 100)));
}

export function referenceSide(items: readonly { width: number; height: number }[]): number {
  const first = items.find((item) => item.width > 0 && item.height > 0);
  return first ? Math.min(first.width, first.height) : 1000;
}

// A picture chosen for the first time picks a size that suits pictures better than text's.
export function sizeForNewPicture(p: WatermarkParams, pictureWidth: number): number {
  if (p.image) return p.size;
  if (p.sizeMode === "percent") return p.size === 5 ? 15 : p.size;
  if (p.size !== 48) return p.size;
  return pictureWidth === 0 ? 160 : clamp(pictureWidth, 64, 240);
}

// ---- Text measuring ------------------------------------------------------------------------

const FALLBACK_STACK = `-apple-system, BlinkMacSystemFont, "Segoe UI", "PingFang SC", "Microsoft YaHei UI", "Microsoft YaHei", "Helvetica Neue", sans-serif`;

export function fontStack(family: string | null): string {
  const trimmed = family?.trim();
  if (!trimmed) return FALLBACK_STACK;
  return `"${trimmed.replace(/\\/g, "\\\\").replace(/"/g, '\\"')}", ${FALLBACK_STACK}`;
}

export interface TextBox {
  w: number;
  h: number;
  ascent: number; // of the glyph box whose middle is the mark's centre
  descent: number;
  scale: number; // the text is laid out at MEASURE_SIZE and drawn scaled by this
}

// The web view rounds each glyph's advance to whole pixels at small sizes (a 57.6-pixel "Velmora"
// comes out 1.2 % wider than its outlines say); laid out large and scaled, the text keeps the
// proportions the back end's layout gives it.
export const MEASURE_SIZE = 1000;

export function measureText(text: string, size: number, family: string | null, context: CanvasRenderingContext2D | null): TextBox {
  const px = Math.max(4, size);
  const scale = px / MEASURE_SIZE;
  const plain = { h: px * 1.2, ascent: px * 0.9, descent: px * 0.3, scale };
  if (text === "") return { w: 0, ...plain };
  if (!context) return { w: [...text].length * px * 0.6, ...plain };
  context.font = `${MEASURE_SIZE}px ${fontStack(family)}`;
  context.fontKerning = "normal";
  const m = context.measureText(text);
  const ascent = m.fontBoundingBoxAscent * scale,
    descent = m.fontBoundingBoxDescent * scale;
  const known = ascent > 0 && descent > 0;
  return {
    w: Math.max(1, m.width * scale),
    h: known ? Math.max(ascent + descent, px) : px * 1.2,
    ascent: known ? ascent : px * 0.9,
    descent: known ? descent : px * 0.3,
    scale,
  };
}

// ---- Placement -----------------------------------------------------------------------------

export interface Placement {
  x: number; // centre, from the left
  y: number; // centre, from the top
}

export function fixedCentre(
  p: Pick<WatermarkParams, "anchor" | "margin" | "rotation">,
  w: number,
  h: number,
  W: number,
  H: number,
): Placement {
  const r = (p.rotation * Math.PI) / 180;
  const cs = Math.abs(Math.cos(r)),
    sn = Math.abs(Math.sin(r));
  const bw = w * cs + h * sn,
    bh = w * sn + h * cs;
  const m = Math.max(0, p.margin);
  const index = ANCHORS.indexOf(p.anchor);
  const column = index % 3,
    row = Math.floor(index / 3);
  return {
    x: column === 0 ? m + bw / 2 : column === 2 ? W - m - bw / 2 : W / 2,
    y: row === 0 ? m + bh / 2 : row === 2 ? H - m - bh / 2 : H / 2,
  };
}

export interface TileGrid {
  cellW: number;
  cellH: number;
  nx: number;
  ny: number;
}

export function tileGrid(p: Pick<WatermarkParams, "gapX" | "gapY">, w: number, h: number, W: number, H: number): TileGrid {
  const cellW = Math.max(1, w + Math.max(0, p.gapX));
  const cellH = Math.max(1, h + Math.max(0, p.gapY));
  const radius = Math.hypot(W, H) / 2;
  return { cellW, cellH, nx: Math.min(Math.ceil(radius / cellW) + 1, 400), ny: Math.min(Math.ceil(radius / cellH) + 1, 400) };
}
