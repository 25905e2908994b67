// A queued image of the pipeline screen, and how the run's reports change it.
import { assetUrl } from "../../commands";
import type { AnswerOf } from "../../commands/types";

export const EXTENSIONS = ["jpg", "jpeg", "png", "webp", "heic", "heif", "tif", "tiff"];

export type Status = "idle" | "running" | "done" | "error" | "cancelled";

export interface PipelineItem {
  id: string;
  path: string;
  name: string;
  src: string;
  sizeBytes: number;
  width: number;
  height: number;
  sourceFormat: string | null;
  status: Status;
  stepIndex: number;
  totalSteps: number;
  activeStepType: string | null;
  stepPercent: number | null;
  outputPath: string | null;
  outputWidth: number | null;
  outputHeight: number | null;
  outputFormat: string | null;
  bytesOut: number | null;
  elapsedMs: number | null;
  error: string | null;
  version: number; // bumped on each new output, so the card loads the rewritten file
}

export type Outcome = NonNullable<AnswerOf<"pipeline_run">[number]["outcome"]>;

export interface Entry {
  path: string;
  name: string;
  sizeBytes: number;
  width: number;
  height: number;
  format: string | null;
}

export const itemOf = (entry: Entry): PipelineItem => ({
  id: `${entry.path}-${Date.now()}-${Math.random().toString(36).slice(2, 7)}`,
  path: entry.path,
  name: entry.name,
  src: assetUrl(entry.path),
  sizeBytes: entry.sizeBytes,
  width: entry.width,
  height: entry.height,
  sourceFormat: entry.format,
  status: "idle",
  stepIndex: 0,
  totalSteps: 0,
  activeStepType: null,
  stepPercent: null,
  outputPath: null,
  outputWidth: null,
  outputHeight: null,
  outputFormat: null,
  bytesOut: null,
  elapsedMs: null,
  error: null,
  version: 0,
});

export const done = (item: PipelineItem, outcome: Outcome): PipelineItem => ({
  ...item,
  status: "done",
  stepIndex: item.totalSteps,
  activeStepType: null,
  stepPercent: null,
  outputPath: outcome.output,
  outputWidth: outcome.width,
  outputHeight: outcome.height,
  outputFormat: outcome.outputFormat,
  bytesOut: outcome.bytesOut,
  elapsedMs: outcome.elapsedMs,
  error: null,
  version: item.version + 1,
});

/** One progress payload applied to the item it names. */
export function applyProgress(item: PipelineItem, p: Record<string, unknown>): PipelineItem {
  if (p.status === "running")
    return {
      ...item,
      status: "running",
      stepIndex: Number(p.stepIndex),
      totalSteps: Number(p.totalSteps),
      activeStepType: (p.stepType as string | null) ?? null,
      stepPercent: (p.stepPercent as number | null) ?? null,
    };
  if (p.status === "done" && p.outcome) return done(item, p.outcome as Outcome);
  if (p.status === "cancelled") return { ...item, status: "cancelled", activeStepType: null, stepPercent: null };
  return { ...item, status: "error", activeStepType: null, stepPercent: null, error: (p.error as string | null) ?? "Unknown error" };
}
