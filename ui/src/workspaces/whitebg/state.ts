// The white-background screen's records and pure steps: its item and settings, the canvas and
// light presets, the placement rule the back end's export uses too, the output name and the
// request of an item.
import type { BatchRequestOf } from "../../commands/types";
import { isSameFolder, joinPath, sanitizeSuffix, splitFileName } from "../../lib/paths";
import { BIREFNET_MODEL_ID } from "../../models/ids";
import type { ItemResult } from "../shared/batchRun";
import { sourceFormatOf, type SourceFormat } from "../shared/formats";
import { applyFileResult, makeItem, runLabelKey, isRunnable, type ImageItem, type ItemSource } from "../shared/items";
import { outputFolderOf, outputTarget, type OutputSettings } from "../shared/naming";

export const MODEL_ID = BIREFNET_MODEL_ID;
export const TOOL_ID = "ecommerce";
export const DEFAULT_SUFFIX = "-whitebg";
export const EXTENSIONS = ["jpg", "jpeg", "png", "webp", "heic", "heif", "tif", "tiff"];
export const LAYOUTS = ["canvas", "grid", "list"] as const;
export const LAYOUT_KEY = "velmora-white-bg-layout";

export type CanvasPreset = "square1200" | "square800" | "square2000" | "portrait34" | "original";
export type ShadowMode = "none" | "flatLay";
export type OutputFormat = "jpeg" | "png" | "webp";
export type PrepareStatus = "idle" | "preparing" | "ready" | "error";

export interface WhiteBgParams {
  autoCutout: boolean;
  canvasPreset: CanvasPreset;
  contentRatio: number;
  backgroundColor: string;
  shadowMode: ShadowMode;
  lightAzimuth: number;
  lightElevation: number;
  shadowIntensity: number;
  shadowSoftness: number;
  format: OutputFormat;
  quality: number;
}

export const DEFAULT_PARAMS: WhiteBgParams = {
  autoCutout: true,
  canvasPreset: "square1200",
  contentRatio: 0.76,
  backgroundColor: "#FFFFFF",
  shadowMode: "none",
  lightAzimuth: 315,
  lightElevation: 62,
  shadowIntensity: 0.58,
  shadowSoftness: 0.48,
  format: "jpeg",
  quality: 92,
};

export interface WhiteBgItem extends ImageItem<SourceFormat> {
  pages: number;
  bitDepth: number;
  hasAlpha: boolean;
  outputWidth: number | null;
  outputHeight: number | null;
  outputFormat: OutputFormat | null;
  reusedCache: boolean | null;
  prepareStatus: PrepareStatus;
  prepareError: string | null;
  cutoutPreviewSrc: string | null;
  preparedKey: "true" | "false" | null;
  cropWidth: number | null;
  cropHeight: number | null;
  contentRatio?: number; // the item's own product size; absent: the global one
  offsetX: number;
  offsetY: number;
}

export interface WhiteBgOutcome {
  output: string;
  sourceFormat: SourceFormat;
  sourceWidth: number;
  sourceHeight: number;
  outputFormat: OutputFormat;
  bytesOut: number;
  width: number;
  height: number;
  elapsedMs: number;
  reusedCache: boolean;
}

export const CANVAS_PRESETS: readonly { value: CanvasPreset; key: string }[] = [
  { value: "square1200", key: "whiteBg.canvas.square1200" },
  { value: "square800", key: "whiteBg.canvas.square800" },
  { value: "square2000", key: "whiteBg.canvas.square2000" },
  { value: "portrait34", key: "whiteBg.canvas.portrait34" },
  { value: "original", key: "whiteBg.canvas.original" },
];

export const SWATCHES = [
  { color: "#FFFFFF", key: "whiteBg.bg.pureWhite" },
  { color: "#FAF9F6", key: "whiteBg.bg.warmWhite" },
  { color: "#F4F5F7", key: "whiteBg.bg.coolGray" },
] as const;

export interface LightPreset {
  id: "overhead" | "topLeft" | "topRight" | "softDiffuse";
  key: string;
  lightAzimuth: number;
  lightElevation: number;
  shadowSoftness: number;
  shadowIntensity: number;
}

export const LIGHT_PRESETS: readonly LightPreset[] = [
  { id: "overhead", key: "whiteBg.light.overhead", lightAzimuth: 0, lightElevation: 82, shadowSoftness: 0.42, shadowIntensity: 0.56 },
  { id: "topLeft", key: "whiteBg.light.topLeft", lightAzimuth: 315, lightElevation: 56, shadowSoftness: 0.46, shadowIntensity: 0.58 },
  { id: "topRight", key: "whiteBg.light.topRight", lightAzimuth: 45, lightElevation: 56, shadowSoftness: 0.46, shadowIntensity: 0.58 },
  { id: "softDiffuse", key: "whiteBg.light.softDiffuse", lightAzimuth: 0, lightElevation: 76, shadowSoftness: 0.78, shadowIntensity: 0.44 },
];

// The first preset the light matches: azimuth within 2° around the circle, elevation within 2,
// softness within 0.03 (intensity is not compared).
export function matchingPreset(p: Pick<WhiteBgParams, "lightAzimuth" | "lightElevation" | "shadowSoftness">): LightPreset["id"] | null {
  for (const preset of LIGHT_PRESETS) {
    const turn = Math.abs(((((p.lightAzimuth - preset.lightAzimuth) % 360) + 540) % 360) - 180);
    if (turn <= 2 && Math.abs(p.lightElevation - preset.lightElevation) <= 2 && Math.abs(p.shadowSoftness - preset.shadowSoftness) <= 0.03)
      return preset.id;
  }
  return null;
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
// Halves away from zero, as the back end rounds.
const round = (v: number) => Math.sign(v) * Math.round(Math.abs(v));

export function canvasSizeOf(preset: CanvasPreset, item: Pick<WhiteBgItem, "width" | "height">): { width: number; height: number } {
  switch (preset) {
    case "square1200":
      return { width: 1200, height: 1200 };
    case "square800":
      return { width: 800, height: 800 };
    case "square2000":
      return { width: 2000, height: 2000 };
    case "portrait34":
      return { width: 1200, height: 1600 };
    case "original":
      return { width: Math.max(1, item.width || 1200), height: Math.max(1, item.height || 1200) };
  }
}

// The crop once prepared, else the item's pixel size, else 1000 × 1000.
export function cropSizeOf(item: Pick<WhiteBgItem, "cropWidth" | "cropHeight" | "width" | "height">): { width: number; height: number } {
  if (item.cropWidth && item.cropHeight) return { width: item.cropWidth, height: item.cropHeight };
  if (item.width > 0 && item.height > 0) return { width: item.width, height: item.height };
  return { width: 1000, height: 1000 };
}

/** The placement rectangle normalised to the canvas: left, top, width and height as fractions. */
export interface Placement {
  x: number;
  y: number;
  w: number;
  h: number;
}

export function placementOf(
  canvas: { width: number; height: number },
  crop: { width: number; height: number },
  ratio: number,
  offsetX: number,
  offsetY: number,
): Placement {
  const W = canvas.width,
    H = canvas.height;
  const cw = Math.max(1, crop.width),
    ch = Math.max(1, crop.height);
  const r = clamp(ratio, 0.2, 0.95);
  const scale = Math.min((W * r) / cw, (H * r) / ch);
  const pw = Math.max(1, round(cw * scale)),
    ph = Math.max(1, round(ch * scale));
  const left = (W - pw) / 2 + clamp(offsetX, -0.5, 0.5) * W;
  const top = (H - ph) / 2 + clamp(offsetY, -0.5, 0.5) * H;
  return { x: left / W, y: top / H, w: pw / W, h: ph / H };
}

export const ratioOf = (item: Pick<WhiteBgItem, "contentRatio">, params: Pick<WhiteBgParams, "contentRatio">): number =>
  item.contentRatio ?? params.contentRatio;

// Moved off the centre, or sized apart from the global ratio.
export const isModified = (item: WhiteBgItem, params: WhiteBgParams): boolean =>
  Math.abs(item.offsetX) > 0.002 ||
  Math.abs(item.offsetY) > 0.002 ||
  (item.contentRatio !== undefined && Math.abs(item.contentRatio - params.contentRatio) > 0.005);

type Probed = ItemSource & { format?: string | null; pages?: number; bitDepth?: number; hasAlpha?: boolean };

export function whiteBgItemOf(source: Probed, unsupportedText: string, probeError: string | null = null): WhiteBgItem {
  const format = (source.format as SourceFormat | null | undefined) ?? sourceFormatOf(source.path || source.name);
  return {
    ...makeItem(source, format, format ? null : (probeError ?? unsupportedText)),
    pages: source.pages ?? 1,
    bitDepth: source.bitDepth ?? 8,
    hasAlpha: source.hasAlpha ?? false,
    outputWidth: null,
    outputHeight: null,
    outputFormat: null,
    reusedCache: null,
    prepareStatus: format ? "idle" : "error",
    prepareError: null,
    cutoutPreviewSrc: null,
    preparedKey: null,
    cropWidth: null,
    cropHeight: null,
    offsetX: 0,
    offsetY: 0,
  };
}

const EXTENSION_OF: Record<OutputFormat, string> = { jpeg: ".jpg", png: ".png", webp: ".webp" };

// The cleaned suffix always applies; with none, in the source's folder and the source's own
// extension, "-whitebg" keeps the output off the source.
export function whiteBgOutputPath(item: Pick<ImageItem, "name" | "directory">, settings: OutputSettings, format: OutputFormat): string {
  const { base, extension } = splitFileName(item.name);
  const folder = outputFolderOf(item, settings);
  const ext = EXTENSION_OF[format];
  let suffix = sanitizeSuffix(settings.suffix).trimStart();
  const own = extension.toLowerCase() === ".jpeg" ? ".jpg" : extension.toLowerCase();
  const ownFolder = settings.saveMode === "original" || isSameFolder(folder, item.directory);
  if (suffix === "" && ownFolder && own === ext) suffix = DEFAULT_SUFFIX;
  return joinPath(folder, `${base}${suffix}${ext}`);
}

export type WhiteBgRequest = BatchRequestOf<"white_bg_images">;

export function requestFor(item: WhiteBgItem, params: WhiteBgParams, settings: OutputSettings, modelId: string): WhiteBgRequest {
  const { format, quality, autoCutout, ...look } = params;
  return {
    input: item.path,
    ...outputTarget(item, whiteBgOutputPath(item, settings, format)),
    autoCutout,
    ...look,
    contentRatio: ratioOf(item, params),
    offsetX: item.offsetX,
    offsetY: item.offsetY,
    format,
    quality,
    cutoutModelId: modelId,
  };
}

export function applyResult(item: WhiteBgItem, result: ItemResult<WhiteBgOutcome>, failedText: string): WhiteBgItem {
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
    outputFormat: o.outputFormat,
    reusedCache: o.reusedCache,
  };
}

export const actionKey = (items: readonly WhiteBgItem[]) => runLabelKey(items.filter(isRunnable), "whiteBg.exportAction", "whiteBg.rerun");
