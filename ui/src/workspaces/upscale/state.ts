// The upscale screen's records and pure steps: its item with the tile progress of a running
// one, the target format and output name of an item, the request, and the words of the run button.
import type { BatchRequestOf } from "../../commands/types";
import { isSameFolder, joinPath, sanitizeSuffix, splitFileName } from "../../lib/paths";
import { UPSCALE_MODEL_ID } from "../../models/ids";
import type { ItemProgress, ItemResult } from "../shared/batchRun";
import {
  OUTPUT_EXTENSIONS,
  outputFormatOf,
  sourceFormatOf,
  type OutputChoice,
  type OutputFormat,
  type SourceFormat,
} from "../shared/formats";
import { applyFileResult, isRunnable, makeItem, runLabelKey, type ImageItem, type ItemSource } from "../shared/items";
import { outputFolderOf, outputTarget, suffixApplies, type OutputSettings } from "../shared/naming";

export const MODEL_ID = UPSCALE_MODEL_ID;
export const TOOL_ID = "upscale";
export const DEFAULT_SUFFIX = "-upscaled";
export const EXTENSIONS = ["jpg", "jpeg", "png", "webp", "heic", "heif", "tif", "tiff"];
export const LAYOUTS = ["compare", "grid", "list"] as const;
export const LAYOUT_KEY = "velmora-upscale-layout";

export type Scale = "2x" | "4x";

export interface UpscaleParams {
  scale: Scale;
  outputFormat: OutputChoice;
  quality: number;
  background: string;
  modelId: string;
}

export const DEFAULT_PARAMS: UpscaleParams = {
  scale: "2x",
  outputFormat: "original",
  quality: 92,
  background: "#FFFFFF",
  modelId: MODEL_ID,
};

export interface UpscaleItem extends ImageItem<SourceFormat> {
  progress: number | null; // 0 to 100 while running
  tileCurrent: number | null;
  tileTotal: number | null;
  outputWidth: number | null;
  outputHeight: number | null;
  outputFormat: OutputFormat | null;
  outputScale: Scale | null;
}

export interface UpscaleOutcome {
  output: string;
  sourceFormat: SourceFormat;
  format: OutputFormat;
  scale: Scale;
  bytesOut: number;
  sourceWidth: number;
  sourceHeight: number;
  width: number;
  height: number;
  elapsedMs: number;
}

// What a change of settings or a finished run clears besides the shared results.
export const CLEARED: Partial<UpscaleItem> = {
  progress: null,
  tileCurrent: null,
  tileTotal: null,
  outputWidth: null,
  outputHeight: null,
  outputFormat: null,
  outputScale: null,
};

type Probed = ItemSource & { format?: string | null };

// The probe's format, else the extension's; a file with neither is listed with its reason.
export function upscaleItemOf(source: Probed, unsupportedText: string, probeError: string | null = null): UpscaleItem {
  const format = (source.format as SourceFormat | null | undefined) ?? sourceFormatOf(source.path || source.name);
  return {
    ...makeItem(source, format, format ? null : (probeError ?? unsupportedText)),
    progress: null,
    tileCurrent: null,
    tileTotal: null,
    outputWidth: null,
    outputHeight: null,
    outputFormat: null,
    outputScale: null,
  };
}

export const factorOf = (scale: Scale): number => (scale === "4x" ? 4 : 2);

// The output's size at `scale`, only when the source's is known.
export function expectedSize(item: Pick<ImageItem, "width" | "height">, scale: Scale): { width: number; height: number } | null {
  if (item.width <= 0 || item.height <= 0) return null;
  const f = factorOf(scale);
  return { width: item.width * f, height: item.height * f };
}

export const targetFormatOf = (item: Pick<UpscaleItem, "format">, choice: OutputChoice): OutputFormat =>
  outputFormatOf(item.format, choice);

// The base name, the suffix where one applies, the target format's extension; where that would
// land next to the source under the source's own extension, "-upscaled" is used.
export function upscaleOutputPath(item: Pick<ImageItem, "name" | "directory">, format: OutputFormat, settings: OutputSettings): string {
  const { base, extension } = splitFileName(item.name);
  const folder = outputFolderOf(item, settings);
  const target = OUTPUT_EXTENSIONS[format];
  let suffix = suffixApplies(settings) ? sanitizeSuffix(settings.suffix).trimStart() : "";
  const ownFolder = settings.saveMode === "original" || isSameFolder(folder, item.directory);
  const own = extension.toLowerCase() === ".jpeg" ? ".jpg" : extension.toLowerCase();
  if (suffix === "" && ownFolder && own === target) suffix = DEFAULT_SUFFIX;
  return joinPath(folder, `${base}${suffix}${target}`);
}

export type UpscaleRequest = BatchRequestOf<"upscale_images">;

export function requestFor(item: UpscaleItem, params: UpscaleParams, settings: OutputSettings): UpscaleRequest {
  const format = targetFormatOf(item, params.outputFormat);
  return {
    input: item.path,
    ...outputTarget(item, upscaleOutputPath(item, format, settings)),
    scale: params.scale,
    format,
    quality: params.quality,
    background: params.background,
    modelId: params.modelId || MODEL_ID,
  };
}

// Marked running, and moved on with each tile the back end reports.
export function startedItem(item: UpscaleItem, progress?: ItemProgress): UpscaleItem {
  const next: UpscaleItem = { ...item, status: "running", error: null, progress: item.status === "running" ? item.progress : 0 };
  if (!progress) return next;
  return {
    ...next,
    progress: progress.percent ?? next.progress,
    tileCurrent: progress.tileCurrent ?? next.tileCurrent,
    tileTotal: progress.tileTotal ?? next.tileTotal,
  };
}

export function applyResult(item: UpscaleItem, result: ItemResult<UpscaleOutcome>, failedText: string): UpscaleItem {
  const next = { ...applyFileResult(item, result, failedText), progress: null, tileCurrent: null, tileTotal: null };
  if (result.kind !== "done") return next;
  const o = result.outcome;
  return {
    ...next,
    progress: 100,
    width: o.sourceWidth,
    height: o.sourceHeight,
    format: o.sourceFormat,
    outputWidth: o.width,
    outputHeight: o.height,
    outputFormat: o.format,
    outputScale: o.scale,
  };
}

export const actionKey = (items: readonly UpscaleItem[]) => runLabelKey(items.filter(isRunnable), "tool.upscale.action", "upscale.rerun");

// How far the run is: finished items and the running one's share, of all listed.
export function runPercent(items: readonly UpscaleItem[], finished: number): number {
  if (items.length === 0) return 0;
  const running = items.find((item) => item.status === "running");
  return Math.min(100, ((finished + (running?.progress ?? 0) / 100) / items.length) * 100);
}
