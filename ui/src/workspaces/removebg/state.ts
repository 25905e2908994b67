// The background-removal screen's records and pure steps: its item, the output name of an item
// and the words of the run button.
import type { BatchRequestOf } from "../../commands/types";
import { isSameFolder, joinPath, sanitizeSuffix, splitFileName } from "../../lib/paths";
import { BIREFNET_MODEL_ID } from "../../models/ids";
import type { ItemResult } from "../shared/batchRun";
import { sourceFormatOf, type SourceFormat } from "../shared/formats";
import { applyFileResult, isRunnable, makeItem, runLabelKey, type ImageItem, type ItemSource } from "../shared/items";
import { outputFolderOf, outputTarget, suffixApplies, type OutputSettings } from "../shared/naming";

export const MODEL_ID = BIREFNET_MODEL_ID;
export const TOOL_ID = "remove-bg";
export const DEFAULT_SUFFIX = "-nobg";
export const EXTENSIONS = ["jpg", "jpeg", "png", "webp", "heic", "heif", "tif", "tiff"];
export const LAYOUTS = ["compare", "grid", "list"] as const;
export const LAYOUT_KEY = "velmora-remove-bg-layout";

export interface RemoveBgItem extends ImageItem<SourceFormat> {
  pages: number;
  bitDepth: number;
  hasAlpha: boolean;
}

export interface RemoveBgOutcome {
  output: string;
  sourceFormat: SourceFormat;
  bytesOut: number;
  width: number;
  height: number;
  elapsedMs: number;
}

type Probed = ItemSource & { format?: string | null; pages?: number; bitDepth?: number; hasAlpha?: boolean };

// The probe's format, else the extension's; a file with neither is listed with its reason.
export function removeBgItemOf(source: Probed, unsupportedText: string, probeError: string | null = null): RemoveBgItem {
  const format = (source.format as SourceFormat | null | undefined) ?? sourceFormatOf(source.path || source.name);
  return {
    ...makeItem(source, format, format ? null : (probeError ?? unsupportedText)),
    pages: source.pages ?? 1,
    bitDepth: source.bitDepth ?? 8,
    hasAlpha: source.hasAlpha ?? false,
  };
}

// Always a PNG; "-nobg" where the name would otherwise be the source's own.
export function removeBgOutputPath(item: Pick<ImageItem, "name" | "directory">, settings: OutputSettings): string {
  const { base, extension } = splitFileName(item.name);
  const folder = outputFolderOf(item, settings);
  let suffix = suffixApplies(settings) ? sanitizeSuffix(settings.suffix).trimStart() : "";
  const ownFolder = settings.saveMode === "original" || isSameFolder(folder, item.directory);
  if (suffix === "" && ownFolder && extension.toLowerCase() === ".png") suffix = DEFAULT_SUFFIX;
  return joinPath(folder, `${base}${suffix}.png`);
}

export type RemoveBgRequest = BatchRequestOf<"remove_bg_images">;

export function requestFor(item: RemoveBgItem, settings: OutputSettings, modelId: string): RemoveBgRequest {
  return { input: item.path, ...outputTarget(item, removeBgOutputPath(item, settings)), modelId };
}

export function applyResult(item: RemoveBgItem, result: ItemResult<RemoveBgOutcome>, failedText: string): RemoveBgItem {
  const next = applyFileResult(item, result, failedText);
  if (result.kind !== "done") return next;
  const o = result.outcome;
  return { ...next, width: o.width, height: o.height, format: o.sourceFormat };
}

export const actionKey = (items: readonly RemoveBgItem[]) =>
  runLabelKey(items.filter(isRunnable), "tool.remove-bg.action", "removeBg.rerun");
