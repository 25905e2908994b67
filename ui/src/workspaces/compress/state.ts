// The compress screen's records and pure steps: its item and defaults, an item's format and
// request, and the words of the run button.
import type { CompressRequest } from "../../commands/types";
import { compressFormatOf, type CompressFormat } from "../shared/formats";
import { isRunnable, makeItem, runLabelKey, type ImageItem, type ItemSource } from "../shared/items";
import { outputPathOf, outputTarget, type OutputSettings } from "../shared/naming";

export type CompressItem = ImageItem<CompressFormat>;

export const COMPRESS_EXTENSIONS = ["jpg", "jpeg", "png", "webp", "gif"];
export const DEFAULT_QUALITY = 80;
export const QUALITY_RANGE = { min: 10, max: 100 } as const;
export const DEFAULT_SUFFIX = "-compressed";

export const DEFAULT_OUTPUT: Omit<OutputSettings, "outputDir"> = {
  saveMode: "original",
  suffixEnabled: false,
  suffix: DEFAULT_SUFFIX,
};

export const LAYOUTS = ["compare", "grid", "list"] as const;
export const LAYOUT_KEY = "velmora-compress-layout";

// The compress parameters beside the shared output settings.
export interface CompressParams {
  quality: number;
}

// A file the screen cannot compress is listed with its reason and never sent.
export function compressItemOf(source: ItemSource, unsupportedText: string): CompressItem {
  const format = compressFormatOf(source.path || source.name);
  return makeItem(source, format, format ? null : unsupportedText);
}

export function requestFor(item: CompressItem, settings: OutputSettings, quality: number): CompressRequest {
  return { input: item.path, ...outputTarget(item, outputPathOf(item, settings)), format: item.format!, quality };
}

// The primary button's words: a first run while anything runnable is open, else a re-run.
export const actionLabelKey = (items: readonly CompressItem[]) =>
  runLabelKey(items.filter(isRunnable), "tool.compress.action", "compress.rerun");

// The list's time cell: whole milliseconds at every length, where other tools switch to seconds.
export function elapsedCellText(item: CompressItem): string {
  if (item.status === "done" && item.bytesOut !== null && item.elapsedMs !== null) return `${Math.round(item.elapsedMs)} ms`;
  return item.status === "running" ? "…" : "—";
}
