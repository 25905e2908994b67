// The outline screen's item, its output name and request, and what a result does to it.
import type { BatchRequestOf } from "../../commands/types";
import { joinPath, sanitizeSuffix, splitFileName } from "../../lib/paths";
import { BIREFNET_MODEL_ID } from "../../models/ids";
import type { ItemResult } from "../shared/batchRun";
import { sourceFormatOf, type SourceFormat } from "../shared/formats";
import { applyFileResult, isRunnable, makeItem, type ImageItem, type ItemSource } from "../shared/items";
import { outputFolderOf, type OutputSettings } from "../shared/naming";
import type { OutlineConfig } from "./config";
import type { Prepared } from "./geometry";

export const MODEL_ID = BIREFNET_MODEL_ID;
export const TOOL_ID = "outline";
export const DEFAULT_SUFFIX = "-outline";
export const EXTENSIONS = ["jpg", "jpeg", "png", "webp", "heic", "heif", "tif", "tiff"];
export const LAYOUTS = ["stage", "grid", "list"] as const;
export const LAYOUT_KEY = "velmora-outline-layout";

export type OutputFormat = "png" | "jpeg" | "webp";

export interface OutlineParams {
  config: OutlineConfig;
  format: OutputFormat;
  quality: number;
  modelId: string;
}

export interface OutlineItem extends ImageItem<SourceFormat> {
  hasAlpha: boolean;
  outputWidth: number | null;
  outputHeight: number | null;
  outputFormat: string | null;
  reusedCache: boolean | null;
  prepareStatus: "preparing" | "ready" | "error" | null;
  prepareError: string | null;
  preparedKey: string | null;
  prepared: Prepared | null;
}

export interface OutlineOutcome {
  output: string;
  sourceFormat: SourceFormat;
  outputFormat: string;
  bytesOut: number;
  width: number;
  height: number;
  elapsedMs: number;
  reusedCache: boolean;
}

type Probed = ItemSource & { format?: string | null; hasAlpha?: boolean };

export function outlineItemOf(source: Probed, unsupportedText: string, probeError: string | null = null): OutlineItem {
  const format = (source.format as SourceFormat | null | undefined) ?? sourceFormatOf(source.path || source.name);
  return {
    ...makeItem(source, format, format ? null : (probeError ?? unsupportedText)),
    hasAlpha: source.hasAlpha ?? (format === "png" || format === "webp"),
    outputWidth: null,
    outputHeight: null,
    outputFormat: null,
    reusedCache: null,
    prepareStatus: null,
    prepareError: null,
    preparedKey: null,
    prepared: null,
  };
}

/** A transparent sticker is always a PNG. */
export const exportFormat = (params: OutlineParams): OutputFormat =>
  params.config.backgroundMode === "transparent" ? "png" : params.format;

const EXTENSION: Record<OutputFormat, string> = { png: ".png", jpeg: ".jpg", webp: ".webp" };

export function outlineOutputPath(item: Pick<OutlineItem, "name" | "directory" | "path">, settings: OutputSettings, format: OutputFormat) {
  const { base } = splitFileName(item.name);
  const folder = outputFolderOf(item, settings);
  const suffix = sanitizeSuffix(settings.suffix).trim() || DEFAULT_SUFFIX;
  return joinPath(folder, `${base}${suffix}${EXTENSION[format]}`);
}

export type OutlineRequest = BatchRequestOf<"outline_images">;

export function requestFor(item: OutlineItem, params: OutlineParams, settings: OutputSettings): OutlineRequest {
  const format = exportFormat(params);
  return {
    input: item.path,
    output: outlineOutputPath(item, settings, format),
    overwrite: false,
    config: params.config,
    format,
    quality: params.quality,
    modelId: params.modelId,
  };
}

export function applyResult(item: OutlineItem, result: ItemResult<OutlineOutcome>, failedText: string): OutlineItem {
  const next = applyFileResult(item, result, failedText);
  if (result.kind !== "done") return next;
  const o = result.outcome;
  return { ...next, outputWidth: o.width, outputHeight: o.height, outputFormat: o.outputFormat, reusedCache: o.reusedCache };
}

// Ready to export: an item an export takes whose preview is not being prepared (or failed to be).
export const isReady = (item: OutlineItem): boolean =>
  isRunnable(item) && item.prepareStatus !== "preparing" && item.prepareStatus !== "error";
