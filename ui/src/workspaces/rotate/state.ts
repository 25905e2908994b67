// The rotate screen's records and the pure steps of its list: orientations and their turns, the
// output plan of an item, the card preview, which items a run sends, and how a report lands.
import type { CSSProperties } from "react";
import type { RotateOutcome, RotateRequest } from "../../commands/types";
import { joinPath, splitFileName, isSameFolder } from "../../lib/paths";
import type { BatchCounts, ClosingToast, ItemResult } from "../shared/batchRun";
import { OUTPUT_EXTENSIONS, outputFormatOf, type OutputFormat } from "../shared/formats";
import { isRunnable, outputSrcOf, type ItemSource } from "../shared/items";
import { outputFolderOf, outputProblem, suffixApplies, type OutputSettings } from "../shared/naming";
import { sanitizeSuffix } from "../../lib/paths";
import { convertItemOf, type ConvertItem } from "../convert/state";

export interface Transform {
  rotate: 0 | 90 | 180 | 270; // clockwise
  flipH: boolean;
  flipV: boolean;
}

export interface RotateItem extends ConvertItem {
  transform: Transform;
  overwritten: boolean;
  outputWidth: number | null;
  outputHeight: number | null;
}

export type SaveTarget = "new" | "overwrite";

export interface RotateParams {
  target: SaveTarget;
  quality: number;
}

export const UNCHANGED: Transform = { rotate: 0, flipH: false, flipV: false };
export const DEFAULT_PARAMS: RotateParams = { target: "new", quality: 92 };
export const AUTO_SUFFIX = "-rotated";
export const DEFAULT_OUTPUT: Omit<OutputSettings, "outputDir"> = { saveMode: "original", suffixEnabled: false, suffix: AUTO_SUFFIX };
export const CLEARED: Partial<RotateItem> = { outputFormat: null, warnings: [], outputWidth: null, outputHeight: null, overwritten: false };

export function rotateItemOf(source: ItemSource, unsupportedText: string): RotateItem {
  return { ...convertItemOf(source, unsupportedText), transform: UNCHANGED, overwritten: false, outputWidth: null, outputHeight: null };
}

// No turn and no mirror: nothing, or a half turn with both mirrors.
export const isUnchanged = ({ rotate, flipH, flipV }: Transform): boolean =>
  (rotate + (flipH && flipV ? 180 : 0)) % 360 === 0 && flipH === flipV;
export const isChanged = (item: RotateItem): boolean => item.format !== null && !isUnchanged(item.transform);

// A quarter turn swaps the mirrors, so that the picture turns the way it is shown.
export function turned(t: Transform, step: 90 | -90 | 180): Transform {
  const rotate = ((((t.rotate + step) % 360) + 360) % 360) as Transform["rotate"];
  return step === 180 ? { ...t, rotate } : { rotate, flipH: t.flipV, flipV: t.flipH };
}

export const flipped = (t: Transform, axis: "h" | "v"): Transform => (axis === "h" ? { ...t, flipH: !t.flipH } : { ...t, flipV: !t.flipV });

// A new orientation sends the item back to pending without its results; a remembered output
// stays unless it was the source itself.
export function withTransform(item: RotateItem, transform: Transform): RotateItem {
  if (item.format === null) return item;
  return {
    ...item,
    transform,
    status: "pending",
    error: null,
    bytesOut: null,
    outputSrc: null,
    elapsedMs: null,
    outputFormat: null,
    warnings: [],
    outputWidth: null,
    outputHeight: null,
    overwritten: false,
    outputPath: item.outputPath === item.path ? null : item.outputPath,
  };
}

// The source's own extension (in lower case) when the format stays, else the format's.
function newOutputPath(item: RotateItem, settings: OutputSettings, format: OutputFormat): string {
  const { base, extension } = splitFileName(item.name);
  const ext = item.format === format && extension !== "" ? extension.toLowerCase() : OUTPUT_EXTENSIONS[format];
  const folder = outputFolderOf(item, settings);
  let suffix = suffixApplies(settings) ? sanitizeSuffix(settings.suffix) : "";
  const besideSource = settings.saveMode === "original" || isSameFolder(folder, item.directory);
  if (suffix === "" && besideSource && `${base}${ext}`.toLowerCase() === item.name.toLowerCase()) suffix = AUTO_SUFFIX;
  return joinPath(folder, `${base}${suffix}${ext}`);
}

export function plan(
  item: RotateItem,
  params: RotateParams,
  settings: OutputSettings,
): { output: string; format: OutputFormat; overwrite: boolean } {
  const source = item.format!;
  const format = outputFormatOf(source, "original");
  if (params.target === "overwrite") {
    if (source === "jpeg" || source === "png" || source === "webp") return { output: item.path, format: source, overwrite: true };
    return { output: joinPath(item.directory, `${splitFileName(item.name).base}${OUTPUT_EXTENSIONS[format]}`), format, overwrite: false };
  }
  if (item.outputPath && item.outputPath !== item.path) return { output: item.outputPath, format, overwrite: true };
  return { output: newOutputPath(item, settings, format), format, overwrite: false };
}

export function requestFor(item: RotateItem, params: RotateParams, settings: OutputSettings): RotateRequest {
  const { output, format, overwrite } = plan(item, params, settings);
  return {
    input: item.path,
    output,
    rotate: item.transform.rotate,
    flipH: item.transform.flipH,
    flipV: item.transform.flipV,
    format,
    quality: params.quality,
    ...(format === "jpeg" ? { background: "#FFFFFF" } : {}),
    overwrite,
  };
}

// Every runnable item goes to `prepare`, which sends the changed ones.
export const candidates = (items: readonly RotateItem[]): RotateItem[] => items.filter(isRunnable);

// The unchanged ones are set aside: those not done as skipped, done ones as they are (so the
// closing toast counts every unchanged item). Nothing changed: nothing is touched.
export function prepare(list: RotateItem[]): { run: RotateItem[]; aside: RotateItem[] } {
  const run = list.filter(isChanged);
  if (run.length === 0) return { run, aside: [] };
  const aside = list
    .filter((item) => !isChanged(item))
    .map((item) =>
      item.status === "done"
        ? item
        : {
            ...item,
            status: "skipped" as const,
            error: null,
            bytesOut: null,
            outputSrc: null,
            elapsedMs: null,
            outputFormat: null,
            warnings: [],
            outputWidth: null,
            outputHeight: null,
            overwritten: false,
          },
    );
  return { run, aside };
}

export const started = (item: RotateItem): RotateItem => ({ ...item, status: "running", error: null, warnings: [] });

export function applyResult(item: RotateItem, result: ItemResult<RotateOutcome>, failedText: string): RotateItem {
  switch (result.kind) {
    case "done": {
      const o = result.outcome;
      const outputs = {
        status: "done" as const,
        error: null,
        bytesOut: o.bytesOut,
        outputWidth: o.width,
        outputHeight: o.height,
        outputPath: o.output,
        outputSrc: outputSrcOf(o.output),
        outputFormat: o.format,
        elapsedMs: o.elapsedMs,
        warnings: o.warnings ?? [],
      };
      // Written in place: the item now is the new file, upright as it is.
      if (o.overwritten) {
        return {
          ...item,
          ...outputs,
          overwritten: true,
          src: outputSrcOf(item.path),
          width: o.width,
          height: o.height,
          sizeBytes: o.bytesOut,
          format: o.format,
          transform: UNCHANGED,
        };
      }
      return { ...item, ...outputs, overwritten: false };
    }
    case "cancelled":
      return {
        ...item,
        status: "pending",
        error: null,
        bytesOut: null,
        outputSrc: null,
        elapsedMs: null,
        outputFormat: null,
        warnings: [],
        outputWidth: null,
        outputHeight: null,
        overwritten: false,
      };
    case "error":
      return { ...item, status: "error", error: result.error || failedText };
  }
}

export function closing(counts: BatchCounts, unchanged: number, params: RotateParams): ClosingToast {
  if (counts.cancelled > 0) {
    return counts.done > 0
      ? { kind: "info", key: "batch.toast.cancelledPartial", count: counts.done }
      : { kind: "info", key: "batch.toast.cancelled", count: 0 };
  }
  if (counts.failed > 0) return { kind: "error", key: "rotate.toast.failed", count: counts.failed };
  if (unchanged > 0) return { kind: "success", key: "rotate.toast.doneWithSkipped", count: counts.done, values: { skipped: unchanged } };
  return { kind: "success", key: params.target === "overwrite" ? "rotate.toast.overwritten" : "rotate.toast.done", count: counts.done };
}

export const problem = (output: OutputSettings, params: RotateParams) => (params.target === "overwrite" ? null : outputProblem(output));

// The picture as it will be written: turned, then mirrored (the order the back end applies them),
// and for a quarter turn scaled so that the turned picture fits the 4:3 box.
export function previewStyle(item: Pick<RotateItem, "transform" | "width" | "height">): CSSProperties {
  const { rotate, flipH, flipV } = item.transform;
  if (isUnchanged(item.transform)) return { objectFit: "contain" };
  let scale = 1;
  if (rotate % 180 !== 0) {
    if (item.width > 0 && item.height > 0) {
      const a = item.width / item.height;
      const [w, h] = a >= 4 / 3 ? [4 / 3, 4 / 3 / a] : [a, 1];
      scale = Math.min(4 / 3 / h, 1 / w);
    } else {
      scale = 0.75;
    }
  }
  const s = Math.abs(scale - 1) < 0.0005 ? "" : ` scale(${scale.toFixed(4)})`;
  return { objectFit: "contain", transform: `scale(${flipH ? -1 : 1}, ${flipV ? -1 : 1}) rotate(${rotate}deg)${s}` };
}

export interface Summary {
  count: number;
  finished: number;
  modified: number;
  done: number;
  skipped: number;
  runnable: number;
  totalBytes: number;
}

export function summarize(items: readonly RotateItem[]): Summary {
  const s: Summary = { count: 0, finished: 0, modified: 0, done: 0, skipped: 0, runnable: 0, totalBytes: 0 };
  for (const item of items) {
    s.totalBytes += item.sizeBytes;
    // A file unreadable at intake is never run: neither counted nor finished.
    if (item.unreadable) continue;
    s.count += 1;
    if (isRunnable(item)) s.runnable += 1;
    if (isChanged(item)) s.modified += 1;
    if (item.status === "done") s.done += 1;
    if (item.status === "skipped") s.skipped += 1;
    if (item.status === "done" || item.status === "skipped" || item.status === "error") s.finished += 1;
  }
  return s;
}

// The runnable cards a run would send.
export const changedRunnable = (items: readonly RotateItem[]): number => items.filter((item) => isRunnable(item) && isChanged(item)).length;
