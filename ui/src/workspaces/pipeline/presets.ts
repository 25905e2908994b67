// Saved chains: the stored list read once and normalised, each preset's steps and output laid
// over today's defaults.
import { PREFERENCES } from "../../lib/preferences";
import { OUTPUT_DEFAULTS, type PipelineOutput } from "./output";
import { STEP_TYPES, WATERMARK_DEFAULTS, WHITE_BG_DEFAULTS, newStepId, stepDefaults, type JsonRecord, type PipelineStep } from "./steps";

export interface PipelinePreset {
  id: string;
  name: string;
  steps: PipelineStep[];
  output: PipelineOutput;
}

const isRecord = (v: unknown): v is JsonRecord => typeof v === "object" && v !== null && !Array.isArray(v);
const isNumber = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const nonBlank = (v: unknown): v is string => typeof v === "string" && v.trim() !== "";

function normalizeWhiteBg(stored: JsonRecord): JsonRecord {
  const d = WHITE_BG_DEFAULTS;
  const n = (key: keyof typeof d) => (isNumber(stored[key]) ? (stored[key] as number) : (d[key] as number));
  return {
    ...d,
    autoCutout: typeof stored.autoCutout === "boolean" ? stored.autoCutout : d.autoCutout,
    canvasPreset: stored.canvasPreset !== undefined ? stored.canvasPreset : d.canvasPreset,
    contentRatio: n("contentRatio"),
    offsetX: n("offsetX"),
    offsetY: n("offsetY"),
    backgroundColor: nonBlank(stored.backgroundColor) ? stored.backgroundColor : d.backgroundColor,
    shadowMode: stored.shadowMode === "flatLay" ? "flatLay" : "none",
    lightAzimuth: ((n("lightAzimuth") % 360) + 360) % 360,
    lightElevation: Math.min(85, Math.max(15, n("lightElevation"))),
    shadowIntensity: n("shadowIntensity"),
    shadowSoftness: n("shadowSoftness"),
  };
}

/** One stored step as the screen keeps it; none when its type is unknown. */
export function normalizeStep(stored: unknown): PipelineStep | null {
  if (!isRecord(stored) || !STEP_TYPES.includes(stored.type as never)) return null;
  const step = { ...stepDefaults(stored.type as PipelineStep["type"]), ...stored } as PipelineStep;
  const config = isRecord(stored.config) ? stored.config : {};
  if (step.type === "watermark") {
    const merged: JsonRecord = { ...WATERMARK_DEFAULTS, ...config };
    merged.fontFamily = nonBlank(merged.fontFamily) ? merged.fontFamily : null;
    merged.sizeMode = merged.sizeMode === "percent" || merged.sizeMode === "px" ? merged.sizeMode : "px";
    step.config = merged;
  } else if (step.type === "whiteBg") {
    step.config = normalizeWhiteBg(config);
  } else if (step.type === "resize") {
    step.filter = "lanczos3";
  }
  return { ...step, enabled: stored.enabled !== false, id: typeof stored.id === "string" ? stored.id : newStepId() };
}

export function readPresets(): PipelinePreset[] {
  return PREFERENCES.pipelinePresets.read().flatMap((entry): PipelinePreset[] => {
    if (!isRecord(entry) || typeof entry.id !== "string" || typeof entry.name !== "string") return [];
    if (!Array.isArray(entry.steps) || !isRecord(entry.output)) return [];
    const steps = entry.steps.map(normalizeStep).filter((s): s is PipelineStep => s !== null);
    return [{ id: entry.id, name: entry.name, steps, output: { ...OUTPUT_DEFAULTS, ...(entry.output as Partial<PipelineOutput>) } }];
  });
}

export const writePresets = (presets: readonly PipelinePreset[]) => PREFERENCES.pipelinePresets.write([...presets]);

export const newPresetId = (now = Date.now()) => `custom-${now.toString(36)}`;
