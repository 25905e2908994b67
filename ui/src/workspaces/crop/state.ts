// The crop and resize screen's records and pure steps: the batch settings, the mode object sent
// to the back end, the predicted output size, output formats and names, and how a report lands.
import type { BatchRequestOf } from "../../commands/types";
import { isSameFolder, sanitizeSuffix, splitFileName } from "../../lib/paths";
import type { ItemResult } from "../shared/batchRun";
import {
  OUTPUT_EXTENSIONS,
  outputFormatOf,
  type OutputChoice,
  sourceFormatOf,
  type OutputFormat,
  type SourceFormat,
} from "../shared/formats";
import { applyFileResult, makeItem, type ImageItem, type ItemSource } from "../shared/items";
import { joinPath } from "../../lib/paths";
import { outputFolderOf, outputTarget, suffixApplies, type OutputSettings } from "../shared/naming";

export type ModeKind = "scale" | "edge" | "fixed";
export type EdgeTarget = "width" | "height" | "long" | "short";
export type FitMode = "cover" | "contain" | "inside" | "stretch";
export const ANCHORS = ["topLeft", "top", "topRight", "left", "center", "right", "bottomLeft", "bottom", "bottomRight"] as const;
export type Anchor = (typeof ANCHORS)[number];
export type { OutputChoice };

export interface ResizeWarning {
  code: string;
  detail?: string;
}

export interface ResizeOutcome {
  input: string;
  output: string;
  sourceFormat: SourceFormat;
  format: OutputFormat;
  bytesOut: number;
  sourceWidth: number;
  sourceHeight: number;
  width: number;
  height: number;
  elapsedMs: number;
  warnings: ResizeWarning[];
}

export interface CropItem extends ImageItem<SourceFormat> {
  pages: number;
  bitDepth: number;
  hasAlpha: boolean;
  warnings: ResizeWarning[];
  outputFormat: OutputFormat | null;
  outputWidth: number | null;
  outputHeight: number | null;
}

export interface BatchParams {
  modeKind: ModeKind;
  scalePercent: number;
  edgeTarget: EdgeTarget;
  edgePixels: number;
  fixedWidth: number;
  fixedHeight: number;
  fit: FitMode;
  anchor: Anchor;
  transparentPad: boolean;
  withoutEnlargement: boolean;
  outputFormat: OutputChoice;
  quality: number;
  background: string;
}

export const PIXEL_RANGE = { min: 1, max: 65500 } as const;
export const PERCENT_RANGE = { min: 1, max: 1000 } as const;
export const QUALITY_RANGE = { min: 10, max: 100 } as const;
export const SCALE_PRESETS = [25, 50, 75, 200] as const;
export const FIXED_PRESETS = [
  [800, 800],
  [1200, 1200],
  [750, 1000],
  [1920, 1080],
] as const;
export const CROP_EXTENSIONS = ["jpg", "jpeg", "png", "webp", "heic", "heif", "tif", "tiff"];
export const BATCH_SUFFIX = "-resized";

export const BATCH_DEFAULTS: BatchParams = {
  modeKind: "scale",
  scalePercent: 50,
  edgeTarget: "long",
  edgePixels: 1200,
  fixedWidth: 800,
  fixedHeight: 800,
  fit: "cover",
  anchor: "center",
  transparentPad: false,
  withoutEnlargement: false,
  outputFormat: "original",
  quality: 90,
  background: "#FFFFFF",
};

export const CLEARED: Partial<CropItem> = { warnings: [], outputFormat: null, outputWidth: null, outputHeight: null };

export function cropItemOf(
  source: ItemSource & { format?: string | null; pages?: number; bitDepth?: number; hasAlpha?: boolean },
  unsupportedText: string,
): CropItem {
  // What the file holds beats what its name says.
  const format = (source.format as SourceFormat | null | undefined) ?? sourceFormatOf(source.path || source.name);
  return {
    ...makeItem(source, format, format ? null : unsupportedText),
    pages: source.pages ?? 1,
    bitDepth: source.bitDepth ?? 8,
    hasAlpha: source.hasAlpha ?? false,
    warnings: [],
    outputFormat: null,
    outputWidth: null,
    outputHeight: null,
  };
}

export { outputFormatOf };

// The source's own extension when the format stays; a mode's automatic suffix where the name
// would otherwise be the source's own.
export function cropOutputPath(
  item: Pick<ImageItem, "name" | "directory">,
  source: SourceFormat | null,
  format: OutputFormat,
  settings: OutputSettings,
  autoSuffix: string,
): string {
  const { base, extension } = splitFileName(item.name);
  const ownExtension = extension !== "" && source === format ? extension.toLowerCase() : OUTPUT_EXTENSIONS[format];
  let suffix = suffixApplies(settings) ? sanitizeSuffix(settings.suffix) : "";
  const folder = outputFolderOf(item, settings);
  if (
    suffix === "" &&
    (settings.saveMode === "original" || isSameFolder(folder, item.directory)) &&
    `${base}${ownExtension}`.toLowerCase() === item.name.toLowerCase()
  )
    suffix = autoSuffix;
  return joinPath(folder, `${base}${suffix}${ownExtension}`);
}

export type ResizeRequest = BatchRequestOf<"resize_images">;
export type ResizeMode = ResizeRequest["mode"];

export function batchMode(p: BatchParams): ResizeMode {
  switch (p.modeKind) {
    case "scale":
      return { kind: "scale", percent: p.scalePercent };
    case "edge":
      return { kind: "edge", edge: p.edgeTarget, pixels: p.edgePixels };
    case "fixed":
      return { kind: "fixed", width: p.fixedWidth, height: p.fixedHeight, fit: p.fit, anchor: p.anchor, transparentPad: p.transparentPad };
  }
}

export function requestFor(item: CropItem, p: BatchParams, settings: OutputSettings): ResizeRequest {
  const format = outputFormatOf(item.format, p.outputFormat);
  return {
    input: item.path,
    ...outputTarget(item, cropOutputPath(item, item.format, format, settings, BATCH_SUFFIX)),
    mode: batchMode(p),
    withoutEnlargement: p.withoutEnlargement,
    filter: "lanczos3",
    format,
    quality: p.quality,
    background: p.background,
  };
}

const side = (v: number): number => (!Number.isFinite(v) || v <= 1 ? 1 : Math.round(v));

export interface Predicted {
  width: number;
  height: number;
  notEnlarged: boolean;
}

// The size a run will write, before it runs; none when the source size or a setting is unusable.
export function predictSize(w: number, h: number, p: BatchParams): Predicted | null {
  if (!(w > 0 && h > 0)) return null;
  const up = p.withoutEnlargement;
  const inRange = (v: number) => v >= PIXEL_RANGE.min && v <= PIXEL_RANGE.max;
  if (p.modeKind === "scale") {
    if (!(p.scalePercent >= PERCENT_RANGE.min && p.scalePercent <= PERCENT_RANGE.max)) return null;
    const s = up && p.scalePercent > 100 ? 1 : p.scalePercent / 100;
    return { width: side(w * s), height: side(h * s), notEnlarged: up && p.scalePercent > 100 };
  }
  if (p.modeKind === "edge") {
    if (!inRange(p.edgePixels)) return null;
    const ref = p.edgeTarget === "width" ? w : p.edgeTarget === "height" ? h : p.edgeTarget === "long" ? Math.max(w, h) : Math.min(w, h);
    const r = p.edgePixels / ref;
    if (up && r > 1) return { width: w, height: h, notEnlarged: true };
    const setsWidth = p.edgeTarget === "width" || (p.edgeTarget === "long" && w >= h) || (p.edgeTarget === "short" && w <= h);
    return setsWidth
      ? { width: p.edgePixels, height: side(h * r), notEnlarged: false }
      : { width: side(w * r), height: p.edgePixels, notEnlarged: false };
  }
  const W = p.fixedWidth,
    H = p.fixedHeight;
  if (!inRange(W) || !inRange(H)) return null;
  switch (p.fit) {
    case "cover":
      return up && Math.max(W / w, H / h) > 1
        ? { width: Math.min(w, W), height: Math.min(h, H), notEnlarged: true }
        : { width: W, height: H, notEnlarged: false };
    case "contain":
      return { width: W, height: H, notEnlarged: up && Math.min(W / w, H / h) > 1 };
    case "inside": {
      const s = Math.min(W / w, H / h);
      if (up && s > 1) return { width: w, height: h, notEnlarged: true };
      return { width: Math.min(W, side(w * s)), height: Math.min(H, side(h * s)), notEnlarged: false };
    }
    case "stretch":
      return up
        ? { width: Math.min(w, W), height: Math.min(h, H), notEnlarged: W > w || H > h }
        : { width: W, height: H, notEnlarged: false };
  }
}

export function applyResult(item: CropItem, result: ItemResult<ResizeOutcome>, failedText: string): CropItem {
  const next = applyFileResult(item, result, failedText);
  if (result.kind !== "done") return next;
  const o = result.outcome;
  return {
    ...next,
    width: o.sourceWidth,
    height: o.sourceHeight,
    format: o.sourceFormat,
    outputWidth: o.width,
    outputHeight: o.height,
    outputFormat: o.format,
    warnings: o.warnings,
  };
}

// A typed pixel or percent field: digits only while typing; applied at once inside the range;
// on leaving, rounded and clamped to the maximum, or dropped below the minimum.
export const digitsOnly = (text: string): string => text.replace(/[^0-9]/g, "");
export function committedValue(text: string, range: { min: number; max: number }): number | null {
  const value = Math.round(Number(digitsOnly(text)));
  if (digitsOnly(text) === "" || value < range.min) return null;
  return Math.min(range.max, value);
}
export function typedValue(text: string, range: { min: number; max: number }): number | null {
  const digits = digitsOnly(text);
  if (digits === "") return null;
  const value = Number(digits);
  return value >= range.min && value <= range.max ? value : null;
}
