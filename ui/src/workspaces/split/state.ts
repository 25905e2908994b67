// The split screen's records and the pure steps of its list: its item and settings, which items
// a run sends, the request of one image, how a report lands, and the figures of the list.
import type { SplitMode, SplitOutcome, SplitRequest } from "../../commands/types";
import { closingToast, type BatchCounts, type ClosingToast, type ItemResult } from "../shared/batchRun";
import { DEFAULT_BACKGROUND, outputFormatOf, type OutputChoice, type OutputFormat } from "../shared/formats";
import { isRunnable, runLabelKey } from "../shared/items";
import type { OutputProblem, OutputSettings } from "../shared/naming";
import type { ConvertItem } from "../convert/state";
import { splitPlan, type CutSettings, type SplitPlan } from "./plan";

export type SplitSaveMode = SplitRequest["saveMode"];
export type { SplitMode, SplitOutcome, SplitRequest };

export interface SplitParams extends CutSettings {
  format: OutputChoice;
  quality: number;
  background: string;
  saveMode: SplitSaveMode;
}

export interface SplitItem extends ConvertItem {
  outputDir: string | null;
  firstOutput: string | null;
  outputs: string[];
  rows: number | null;
  cols: number | null;
  tileCount: number | null;
}

export const SPLIT_EXTENSIONS = ["jpg", "jpeg", "png", "webp", "heic", "heif", "tif", "tiff"];
export const LAYOUTS = ["stage", "grid", "list"] as const;
export const LAYOUT_KEY = "velmora-split-layout";
export const SIZE_RANGE = { min: 16, max: 65500 } as const;
export const GRID_RANGE = { min: 1, max: 20 } as const;
export const QUALITY_RANGE = { min: 10, max: 100 } as const;
// Rows × columns.
export const GRID_PRESETS = [
  [3, 3],
  [2, 2],
  [2, 3],
  [1, 3],
  [3, 1],
] as const;
export const SIZE_PRESETS = [1000, 1500, 2000] as const;

export const DEFAULT_PARAMS: SplitParams = {
  modeKind: "grid",
  rows: 3,
  cols: 3,
  fixedAxis: "height",
  tileWidth: 1000,
  tileHeight: 1500,
  format: "original",
  quality: 92,
  background: DEFAULT_BACKGROUND,
  saveMode: "subfolder",
};
// Only the chosen folder counts; split has no suffix.
export const DEFAULT_OUTPUT: Omit<OutputSettings, "outputDir"> = { saveMode: "custom", suffixEnabled: false, suffix: "" };
export const CLEARED: Partial<SplitItem> = {
  outputDir: null,
  firstOutput: null,
  outputs: [],
  rows: null,
  cols: null,
  tileCount: null,
  warnings: [],
  outputFormat: null,
};

export const planOf = (item: Pick<SplitItem, "width" | "height">, params: CutSettings): SplitPlan =>
  splitPlan(item.width, item.height, params);

export const isSingleTileGrid = (params: CutSettings): boolean =>
  params.modeKind === "grid" && Math.round(params.rows) === 1 && Math.round(params.cols) === 1;

export const tileFormat = (item: Pick<SplitItem, "format">, params: SplitParams): OutputFormat =>
  outputFormatOf(item.format, params.format);

const isEligible = (item: SplitItem, params: CutSettings): boolean => isRunnable(item) && planOf(item, params).valid;

// The eligible images not done yet, or all of them again when every one is done.
export function candidates(items: readonly SplitItem[], params: SplitParams): SplitItem[] {
  const eligible = items.filter((item) => isEligible(item, params));
  const open = eligible.filter((item) => item.status !== "done");
  return open.length > 0 ? open : eligible;
}

export const problem = (output: OutputSettings, params: SplitParams): OutputProblem | null =>
  params.saveMode === "custom" && !output.outputDir ? "noFolder" : null;

export function modeOf(params: CutSettings): SplitMode {
  if (params.modeKind === "grid") return { kind: "grid", rows: Math.round(params.rows), cols: Math.round(params.cols) };
  return {
    kind: "fixedSize",
    tileWidth: params.fixedAxis === "height" ? null : Math.round(params.tileWidth),
    tileHeight: params.fixedAxis === "width" ? null : Math.round(params.tileHeight),
  };
}

export function requestFor(item: SplitItem, params: SplitParams, output: OutputSettings): SplitRequest {
  return {
    input: item.path,
    mode: modeOf(params),
    format: params.format,
    quality: params.quality,
    background: params.background,
    saveMode: params.saveMode,
    outputDir: params.saveMode === "custom" ? output.outputDir : null,
  };
}

export function applyResult(item: SplitItem, result: ItemResult<SplitOutcome>, failedText: string): SplitItem {
  switch (result.kind) {
    case "done": {
      const o = result.outcome;
      return {
        ...item,
        status: "done",
        error: null,
        outputDir: o.outputDir,
        firstOutput: o.firstOutput,
        outputs: o.outputs,
        outputPath: o.firstOutput || null,
        rows: o.rows,
        cols: o.cols,
        tileCount: o.tileCount,
        bytesOut: o.bytesOut,
        elapsedMs: o.elapsedMs,
        warnings: o.warnings ?? [],
      };
    }
    case "cancelled":
      return { ...item, ...CLEARED, status: "pending", error: null, bytesOut: null, elapsedMs: null, outputPath: null };
    case "error":
      return { ...item, status: "error", error: result.error || failedText };
  }
}

export function closing(counts: BatchCounts, outcomes: readonly SplitOutcome[]): ClosingToast {
  const toast = closingToast(counts, "split.toast.failed", "split.toast.done");
  const tiles = outcomes.reduce((sum, outcome) => sum + outcome.tileCount, 0);
  // Some split, some failed: the toast counts every image of the run.
  if (toast.kind === "error" && counts.done > 0) {
    return {
      kind: "warning",
      key: "problem.split.partial",
      count: counts.done + counts.failed,
      values: { done: counts.done, failed: counts.failed, tiles },
    };
  }
  if (toast.kind !== "success") return toast;
  return { ...toast, values: { tiles } };
}

// The run button's words: a first run while an eligible image is open or none is done.
export const actionLabelKey = (items: readonly SplitItem[], params: CutSettings) =>
  runLabelKey(
    items.filter((item) => isEligible(item, params)),
    "tool.split.action",
    "split.rerun",
  );

export interface SplitSummary {
  count: number;
  finished: number;
  done: number;
  plannedImages: number; // images with a valid plan
  plannedTiles: number; // their tiles
  producedTiles: number; // tiles written by the done images
}

export function summarizeSplit(items: readonly SplitItem[], params: CutSettings): SplitSummary {
  const summary: SplitSummary = { count: items.length, finished: 0, done: 0, plannedImages: 0, plannedTiles: 0, producedTiles: 0 };
  for (const item of items) {
    if (item.status === "done" || item.status === "error") summary.finished += 1;
    if (item.status === "done") {
      summary.done += 1;
      summary.producedTiles += item.tileCount ?? 0;
    }
    const plan = planOf(item, params);
    if (item.format !== null && plan.valid) {
      summary.plannedImages += 1;
      summary.plannedTiles += plan.tileCount;
    }
  }
  return summary;
}

/** The settings row's count of tiles for the naming preview: the plan's, else rows × columns, else 3. */
export function previewCount(item: SplitItem | undefined, params: CutSettings): number {
  const plan = item ? planOf(item, params) : null;
  if (plan?.valid) return plan.tileCount;
  return params.modeKind === "grid" ? Math.round(params.rows) * Math.round(params.cols) : 3;
}
