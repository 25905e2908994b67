// The convert screen's records and the pure steps of its list: intake of probed files, output
// names, which items a run sets aside, how a report lands on its item, warnings and the summary.
import type { ConvertOutcome, ConvertRequest, ImageProbe, OutputWarning } from "../../commands/types";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { joinPath, splitFileName } from "../../lib/paths";
import { summarize } from "../shared/batch/summary";
import type { BatchCounts, ClosingToast, ItemResult } from "../shared/batchRun";
import { DEFAULT_BACKGROUND, OUTPUT_EXTENSIONS, sourceFormatOf, type OutputFormat, type SourceFormat } from "../shared/formats";
import { isRunnable, makeItem, outputSrcOf, runLabelKey, type ImageItem, type ItemSource } from "../shared/items";
import { convertSuffix, outputFolderOf, type OutputSettings } from "../shared/naming";

export type Warning = OutputWarning;

export interface ConvertItem extends ImageItem<SourceFormat, "skipped"> {
  pages: number;
  bitDepth: number;
  hasAlpha: boolean;
  outputFormat: OutputFormat | null;
  warnings: Warning[];
}

export interface ConvertParams {
  format: OutputFormat;
  quality: number;
  background: string;
  skipSame: boolean;
}

export const CONVERT_EXTENSIONS = ["jpg", "jpeg", "png", "webp", "heic", "heif", "tif", "tiff"];
export const BROWSER_ACCEPT = "image/jpeg,image/png,image/webp,image/heic,image/heif,image/tiff,.heic,.heif,.tif,.tiff";
export const DEFAULT_PARAMS: ConvertParams = { format: "jpeg", quality: 90, background: DEFAULT_BACKGROUND, skipSame: true };
export const DEFAULT_OUTPUT: Omit<OutputSettings, "outputDir"> = { saveMode: "original", suffixEnabled: false, suffix: "-converted" };
export const LAYOUTS = ["grid", "list"] as const;
export const LAYOUT_KEY = "velmora-convert-layout";
// The fields of a result that go with the shared ones when results are thrown away.
export const CLEARED: Partial<ConvertItem> = { outputFormat: null, warnings: [] };

// The probe's or the listing's fields; a file without a convertible format is listed as failed.
export function convertItemOf(source: ItemSource & Partial<ImageProbe>, unsupportedText: string): ConvertItem {
  const format = (source.format as SourceFormat | null | undefined) ?? sourceFormatOf(source.path || source.name);
  const base = makeItem<SourceFormat>(source, format ?? null, format ? null : (source.error ?? unsupportedText));
  return {
    ...base,
    status: format ? "pending" : "error",
    pages: source.pages ?? 1,
    bitDepth: source.bitDepth ?? 8,
    hasAlpha: source.hasAlpha ?? false,
    outputFormat: null,
    warnings: [],
  };
}

export function convertOutputPath(item: ConvertItem, settings: OutputSettings, target: OutputFormat): string {
  const { base } = splitFileName(item.name);
  const suffix = convertSuffix(item, settings, item.format === target);
  return joinPath(outputFolderOf(item, settings), `${base}${suffix}${OUTPUT_EXTENSIONS[target]}`);
}

export function requestFor(item: ConvertItem, params: ConvertParams, settings: OutputSettings): ConvertRequest {
  const remembered = item.outputPath;
  return {
    input: item.path,
    output: remembered ?? convertOutputPath(item, settings, params.format),
    format: params.format,
    quality: params.quality,
    ...(params.format === "jpeg" ? { background: params.background } : {}),
    overwrite: remembered !== null,
  };
}

// The runnable items neither done nor skipped, or all runnable ones when there are none such.
export function candidates(items: readonly ConvertItem[]): ConvertItem[] {
  const runnable = items.filter(isRunnable);
  const open = runnable.filter((item) => item.status !== "done" && item.status !== "skipped");
  return open.length > 0 ? open : runnable;
}

const withoutResults = (item: ConvertItem): ConvertItem => ({
  ...item,
  error: null,
  bytesOut: null,
  outputSrc: null,
  elapsedMs: null,
  outputFormat: null,
  warnings: [],
});

// With the skip switch on, images already in the target format are set aside as skipped.
export function prepare(list: ConvertItem[], params: ConvertParams): { run: ConvertItem[]; aside: ConvertItem[] } {
  const aside = params.skipSame ? list.filter((item) => item.format === params.format) : [];
  const run = list.filter((item) => !aside.includes(item));
  return { run, aside: aside.map((item) => ({ ...withoutResults(item), status: "skipped" })) };
}

export const started = (item: ConvertItem): ConvertItem => ({ ...item, status: "running", error: null, warnings: [] });

export function applyResult(item: ConvertItem, result: ItemResult<ConvertOutcome>, failedText: string): ConvertItem {
  switch (result.kind) {
    case "done": {
      const o = result.outcome;
      return {
        ...item,
        status: "done",
        error: null,
        width: o.width,
        height: o.height,
        format: o.sourceFormat,
        bytesOut: o.bytesOut,
        outputPath: o.output,
        outputSrc: outputSrcOf(o.output),
        outputFormat: o.format,
        elapsedMs: o.elapsedMs,
        warnings: o.warnings ?? [],
      };
    }
    case "cancelled":
      return { ...withoutResults(item), status: "pending" };
    case "error":
      return { ...item, status: "error", error: result.error || failedText };
  }
}

export function closing(counts: BatchCounts, skipped: number): ClosingToast {
  if (counts.cancelled > 0) {
    return counts.done > 0
      ? { kind: "info", key: "batch.toast.cancelledPartial", count: counts.done }
      : { kind: "info", key: "batch.toast.cancelled", count: 0 };
  }
  if (counts.failed > 0) return { kind: "error", key: "convert.toast.failed", count: counts.failed };
  if (skipped > 0) return { kind: "success", key: "convert.toast.doneWithSkipped", count: counts.done, values: { skipped } };
  return { kind: "success", key: "convert.toast.done", count: counts.done };
}

// One line per warning, joined: the card's warning mark shows it as its tooltip.
export function warningsText(warnings: readonly Warning[], t: TranslateFn): string {
  return warnings
    .map((w) => {
      if (w.code === "alphaFlattened") {
        const color = w.detail?.toUpperCase();
        return color && color !== "#FFFFFF" ? t("convert.warning.alphaFlattenedColor", { color }) : t("convert.warning.alphaFlattened");
      }
      if (w.code === "multiPage") return t("convert.warning.multiPage", { count: w.detail ?? "2" });
      return t("convert.warning.bitDepth", { bits: w.detail ?? "16" });
    })
    .join(" · ");
}

// Skipped items count as finished.
export const summarizeConvert = (items: readonly ConvertItem[]) => ({
  ...summarize(items, ["skipped"]),
  skipped: items.filter((item) => item.status === "skipped").length,
});

export const actionLabelKey = (items: readonly ConvertItem[]) =>
  runLabelKey(items.filter(isRunnable), "tool.convert.action", "convert.rerun");

// The run button counts when some runnable item would not be skipped, or some is still open.
export function canRun(items: readonly ConvertItem[], params: ConvertParams): boolean {
  const runnable = items.filter(isRunnable);
  return (
    runnable.some((item) => !(params.skipSame && item.format === params.format)) ||
    runnable.some((item) => item.status === "pending" || item.status === "error")
  );
}
