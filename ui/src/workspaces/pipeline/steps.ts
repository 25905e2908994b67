// The pipeline's step chain as the screen keeps it: the seven step types with their defaults,
// new ids, card summaries, the models a chain needs, the projected size, the diagnostics and the
// "Optimize order" sort. Pure functions over plain records.
import { BIREFNET_MODEL_ID } from "../../models/ids";

export const UPSCALE_MODEL_ID = "upscale-nomos-webphoto-realplksr-fp16";
export const MAX_PIXELS = 100_000_000;

export const STEP_TYPES = ["removeBg", "upscale", "whiteBg", "resize", "rotate", "watermark", "faceMosaic"] as const;
export type StepType = (typeof STEP_TYPES)[number];

export type JsonRecord = Record<string, unknown>;

export interface PipelineStep {
  type: StepType;
  id: string;
  enabled: boolean;
  scale?: "2x" | "4x";
  config?: JsonRecord;
  mode?: JsonRecord;
  withoutEnlargement?: boolean;
  filter?: string;
  background?: string | null;
  rotate?: number;
  flipH?: boolean;
  flipV?: boolean;
}

export const WHITE_BG_DEFAULTS = {
  autoCutout: true,
  canvasPreset: "square1200",
  contentRatio: 0.76,
  offsetX: 0,
  offsetY: 0,
  backgroundColor: "#FFFFFF",
  shadowMode: "none",
  lightAzimuth: 315,
  lightElevation: 62,
  shadowIntensity: 0.58,
  shadowSoftness: 0.48,
};

export const WATERMARK_DEFAULTS = {
  kind: "text",
  text: "Velmora",
  fontFamily: null,
  color: "#FFFFFF",
  imagePath: "",
  size: 5,
  sizeMode: "percent",
  rotation: 0,
  opacity: 40,
  position: "fixed",
  anchor: "bottomRight",
  margin: 24,
  gapX: 32,
  gapY: 32,
};

export const MOSAIC_DEFAULTS = {
  style: "mosaic",
  shape: "ellipse",
  intensity: 0.45,
  adaptiveScale: true,
  paddingRatio: 0.15,
  featherRatio: 0,
  color: "#18181B",
  stickerId: "smile",
  customStickerPath: null,
  followFaceRoll: true,
  minConfidence: 0.6,
  highRecall: false,
};

export const RESIZE_MODES = {
  scale: () => ({ kind: "scale", percent: 50 }),
  edge: () => ({ kind: "edge", edge: "long", pixels: 1920 }),
  fixed: () => ({ kind: "fixed", width: 1200, height: 1200, fit: "cover", anchor: "center", transparentPad: false }),
  autoCrop: () => ({
    kind: "autoCrop",
    strategy: "fitSubject",
    sizeSpec: { kind: "fixedSize", width: 1200, height: 1200 },
    marginPercent: 10,
    marginUnit: "percent",
    marginPx: 40,
    overflow: "clampInside",
    transparentPad: false,
    protectFaces: true,
    engine: "auto",
    customRect: null,
  }),
};

/** The type's own fields at their defaults (also what the inspector's reset restores). */
export function stepDefaults(type: StepType): Partial<PipelineStep> {
  switch (type) {
    case "removeBg":
      return {};
    case "upscale":
      return { scale: "2x" };
    case "whiteBg":
      return { config: { ...WHITE_BG_DEFAULTS } };
    case "resize":
      return { mode: RESIZE_MODES.edge(), withoutEnlargement: true, filter: "lanczos3", background: "#FFFFFF" };
    case "rotate":
      return { rotate: 90, flipH: false, flipV: false };
    case "watermark":
      return { config: { ...WATERMARK_DEFAULTS } };
    case "faceMosaic":
      return { config: { ...MOSAIC_DEFAULTS } };
  }
}

let counter = 1;
export function newStepId(now = Date.now()): string {
  counter += 1;
  return `step-${now.toString(36)}-${counter}`;
}

export const newStep = (type: StepType): PipelineStep => ({ type, id: newStepId(), enabled: true, ...stepDefaults(type) });

export const resetStep = (step: PipelineStep): PipelineStep => ({
  type: step.type,
  id: step.id,
  enabled: step.enabled,
  ...stepDefaults(step.type),
});

export const duplicateStep = (step: PipelineStep): PipelineStep => ({ ...structuredClone(step), id: newStepId() });

const isAutoCrop = (step: PipelineStep) => step.type === "resize" && step.mode?.kind === "autoCrop";

/** The AI badge of a card: the step runs a model. */
export function usesAi(step: PipelineStep): boolean {
  if (!step.enabled) return false;
  if (step.type === "removeBg" || step.type === "upscale") return true;
  if (step.type === "whiteBg") return step.config?.autoCutout !== false;
  return detectsSubject(step);
}

// An automatic crop that finds the subject itself: with no vision service here, on the model.
const detectsSubject = (step: PipelineStep) => isAutoCrop(step) && !step.mode?.customRect;

/** The models the enabled steps need, as the back end decides them (an earlier cutout serves later ones). */
export function requiredModels(steps: readonly PipelineStep[]): string[] {
  const ids = new Set<string>();
  let pending = false;
  for (const step of steps) {
    if (!step.enabled) continue;
    if (step.type === "removeBg") {
      ids.add(BIREFNET_MODEL_ID);
      pending = true;
    } else if (step.type === "upscale") {
      ids.add(UPSCALE_MODEL_ID);
    } else if (step.type === "whiteBg") {
      if (step.config?.autoCutout !== false && !pending) ids.add(BIREFNET_MODEL_ID);
      pending = false;
    } else if (detectsSubject(step) && !pending) {
      ids.add(BIREFNET_MODEL_ID);
    }
  }
  return [...ids];
}

export interface Size {
  width: number;
  height: number;
}

const CANVASES: Record<string, Size> = {
  square800: { width: 800, height: 800 },
  square1200: { width: 1200, height: 1200 },
  square2000: { width: 2000, height: 2000 },
  portrait34: { width: 1200, height: 1600 },
};

const num = (value: unknown, fallback: number) => (typeof value === "number" && Number.isFinite(value) ? value : fallback);
const atLeast1 = (value: number) => Math.max(1, Math.round(value));

function resized(step: PipelineStep, { width: w, height: h }: Size): Size {
  const mode = step.mode ?? {};
  const keep = step.withoutEnlargement === true;
  if (mode.kind === "scale") {
    const p = Math.min(Math.max(num(mode.percent, 100), 1), keep ? 100 : 1000);
    return { width: atLeast1((w * p) / 100), height: atLeast1((h * p) / 100) };
  }
  if (mode.kind === "edge") {
    const target = atLeast1(num(mode.pixels, 1));
    const ref = { width: w, height: h, long: Math.max(w, h), short: Math.min(w, h) }[String(mode.edge)] ?? w;
    const f = keep ? Math.min(1, target / ref) : target / ref;
    return { width: atLeast1(w * f), height: atLeast1(h * f) };
  }
  if (mode.kind === "autoCrop") {
    const spec = (mode.sizeSpec ?? {}) as JsonRecord;
    if (spec.kind === "fixedSize") {
      const sw = num(spec.width, w),
        sh = num(spec.height, h);
      return { width: atLeast1(keep ? Math.min(sw, w) : sw), height: atLeast1(keep ? Math.min(sh, h) : sh) };
    }
    if (spec.kind === "fixedRatio") {
      const r = Math.max(1, num(spec.ratioW, 1)) / Math.max(1, num(spec.ratioH, 1));
      const width = Math.min(w, h * r);
      return { width: atLeast1(width), height: atLeast1(width / r) };
    }
    return { width: w, height: h };
  }
  if (mode.kind === "fixed") {
    const fw = num(mode.width, w),
      fh = num(mode.height, h);
    if (mode.fit !== "inside") return { width: atLeast1(fw), height: atLeast1(fh) };
    const f = Math.min(fw / w, fh / h);
    const g = keep ? Math.min(1, f) : f;
    return { width: atLeast1(w * g), height: atLeast1(h * g) };
  }
  return { width: w, height: h };
}

/** Each enabled step's projected size from the first image's, by step id; empty without a size. */
export function projectSizes(steps: readonly PipelineStep[], start: Size | null): Map<string, Size & { over: boolean }> {
  const out = new Map<string, Size & { over: boolean }>();
  if (!start || start.width <= 0 || start.height <= 0) return out;
  let size = start;
  for (const step of steps) {
    if (!step.enabled) continue;
    if (step.type === "upscale") {
      const f = step.scale === "4x" ? 4 : 2;
      size = { width: size.width * f, height: size.height * f };
    } else if (step.type === "whiteBg") {
      size = CANVASES[String(step.config?.canvasPreset)] ?? { width: Math.max(1, size.width), height: Math.max(1, size.height) };
    } else if (step.type === "resize") {
      size = resized(step, size);
    } else if (step.type === "rotate" && (step.rotate === 90 || step.rotate === 270)) {
      size = { width: size.height, height: size.width };
    }
    out.set(step.id, { ...size, over: size.width * size.height > MAX_PIXELS });
  }
  return out;
}

export interface Diagnostic {
  code: "upscaleBeforeRemoveBg" | "watermarkBeforeCrop" | "duplicateRemoveBg" | "exceedsMaxPixels";
  severity: "warning" | "error";
  stepId?: string;
  detail?: string;
}

const clipsWatermark = (step: PipelineStep) =>
  step.type === "whiteBg" || isAutoCrop(step) || (step.type === "resize" && step.mode?.kind === "fixed" && step.mode?.fit === "cover");

export function diagnose(steps: readonly PipelineStep[], start: Size | null): { list: Diagnostic[]; canOptimize: boolean } {
  const on = steps.filter((step) => step.enabled);
  const list: Diagnostic[] = [];
  let canOptimize = false;
  const firstUpscale = on.findIndex((step) => step.type === "upscale");
  const lastRemove = on.map((step) => step.type).lastIndexOf("removeBg");
  if (firstUpscale >= 0 && firstUpscale < lastRemove) {
    list.push({ code: "upscaleBeforeRemoveBg", severity: "warning", stepId: on[firstUpscale].id });
    canOptimize = true;
  }
  const firstMark = on.findIndex((step) => step.type === "watermark");
  if (firstMark >= 0 && on.slice(firstMark + 1).some(clipsWatermark)) {
    list.push({ code: "watermarkBeforeCrop", severity: "warning", stepId: on[firstMark].id });
    canOptimize = true;
  }
  if (on.filter((step) => step.type === "removeBg").length > 1) list.push({ code: "duplicateRemoveBg", severity: "warning" });
  const over = [...projectSizes(on, start)].find(([, size]) => size.over);
  if (over) list.push({ code: "exceedsMaxPixels", severity: "error", stepId: over[0], detail: `${over[1].width} × ${over[1].height}` });
  return { list, canOptimize };
}

const RANK: Record<StepType, number> = { rotate: 10, removeBg: 20, upscale: 30, whiteBg: 40, resize: 50, faceMosaic: 55, watermark: 60 };

/** A stable sort by rank: rotate first, watermark last. */
export const optimizeOrder = (steps: readonly PipelineStep[]): PipelineStep[] =>
  steps
    .map((step, at) => ({ step, at }))
    .sort((a, b) => RANK[a.step.type] - RANK[b.step.type] || a.at - b.at)
    .map(({ step }) => step);

/** The chain with one step moved into the gap `gap` (0 = before the first step, length = after the last). */
export function moveStep(steps: readonly PipelineStep[], id: string, gap: number): PipelineStep[] {
  const from = steps.findIndex((step) => step.id === id);
  if (from < 0) return [...steps];
  const to = Math.max(0, Math.min(steps.length, gap)) - (gap > from ? 1 : 0);
  const next = steps.filter((step) => step.id !== id);
  next.splice(to, 0, steps[from]);
  return next;
}

/** The literal summary line of a card (a disabled step shows "Skipped" instead). */
export function stepSummary(step: PipelineStep): string {
  const c = step.config ?? {};
  switch (step.type) {
    case "removeBg":
      return "BiRefNet_lite · Alpha";
    case "upscale":
      return `RealPLKSR · ${step.scale}`;
    case "whiteBg":
      return `${String(c.canvasPreset)} · ${c.shadowMode === "flatLay" ? "2D" : "None"}`;
    case "resize":
      return resizeSummary(step.mode ?? {});
    case "rotate": {
      const parts = [step.rotate ? `${step.rotate}°` : "", step.flipH ? "Flip H" : "", step.flipV ? "Flip V" : ""].filter(Boolean);
      return parts.length > 0 ? parts.join(" · ") : "0°";
    }
    case "watermark": {
      const what = c.kind === "image" ? "Image" : String(c.text ?? "").trim() || "Text";
      return `${what} · ${String(c.size)}${c.sizeMode === "percent" ? "%" : "px"}`;
    }
    case "faceMosaic":
      return c.style === "sticker" ? `Sticker · ${String(c.stickerId)}` : `${String(c.style)} · ${Math.round(num(c.intensity, 0) * 100)}%`;
  }
}

function resizeSummary(mode: JsonRecord): string {
  if (mode.kind === "scale") return `${String(mode.percent)}%`;
  if (mode.kind === "edge") return `${String(mode.edge)} ${String(mode.pixels)}px`;
  if (mode.kind === "fixed") return `${String(mode.width)}×${String(mode.height)} ${String(mode.fit)}`;
  const spec = (mode.sizeSpec ?? {}) as JsonRecord;
  const size =
    spec.kind === "fixedSize"
      ? `${String(spec.width)}×${String(spec.height)}`
      : spec.kind === "fixedRatio"
        ? `${String(spec.ratioW)}:${String(spec.ratioH)}`
        : "Fit";
  const margin =
    mode.strategy === "smartCover"
      ? "Smart"
      : spec.kind === "fitContent" && mode.marginUnit === "px"
        ? `${String(mode.marginPx)}px`
        : `${Math.round(num(mode.marginPercent, 0))}%`;
  return `Auto · ${size} · ${margin}`;
}
