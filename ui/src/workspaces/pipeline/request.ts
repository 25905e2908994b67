// The run request from the chain as the editor keeps it: each step becomes the back end's step
// record. The editor holds modes and configs as plain records; here every field the record
// declares is checked against its type. A value of another type is left out (the back end then
// uses its default or names the missing field); a missing required one takes the editor's
// default. Everything else goes as it is, in the editor's key order, so a valid chain is sent
// exactly as it always was.
import type { RequestOf } from "../../commands/types";
import type { PipelineOutput } from "./output";
import { RESIZE_MODES, stepDefaults, type JsonRecord, type PipelineStep } from "./steps";

type RunRequest = RequestOf<"pipeline_run">;
export type RunStep = RunRequest["steps"][number];
type StepOf<T extends RunStep["type"]> = Extract<RunStep, { type: T }>;
type ResizeMode = StepOf<"resize">["mode"];
type ModeOf<K extends ResizeMode["kind"]> = Extract<ResizeMode, { kind: K }>;
type AutoCrop = ModeOf<"autoCrop">;
type WatermarkConfig = StepOf<"watermark">["config"];

const ANCHORS = ["topLeft", "top", "topRight", "left", "center", "right", "bottomLeft", "bottom", "bottomRight"] as const;
const FITS = ["cover", "contain", "inside", "stretch"] as const;
const EDGES = ["width", "height", "long", "short"] as const;
const FILTERS = ["lanczos3", "catmullRom", "mitchell", "nearest"] as const;

const isRecord = (value: unknown): value is JsonRecord => typeof value === "object" && value !== null && !Array.isArray(value);
const oneOf = <T extends string>(values: readonly T[], value: unknown): T | undefined => values.find((v) => v === value);
const num = (value: unknown) => (typeof value === "number" ? value : undefined);
const bool = (value: unknown) => (typeof value === "boolean" ? value : undefined);
const str = (value: unknown) => (typeof value === "string" ? value : undefined);
const strOrNull = (value: unknown) => (value === null ? null : str(value));

function sizeSpec(value: unknown): AutoCrop["sizeSpec"] {
  if (!isRecord(value)) return undefined;
  if (value.kind === "fixedSize")
    return { ...value, kind: "fixedSize", width: num(value.width) ?? 1200, height: num(value.height) ?? 1200 };
  if (value.kind === "fixedRatio") return { ...value, kind: "fixedRatio", ratioW: num(value.ratioW) ?? 1, ratioH: num(value.ratioH) ?? 1 };
  if (value.kind === "fitContent") return { ...value, kind: "fitContent" };
  return undefined;
}

function customRect(value: unknown): AutoCrop["customRect"] {
  if (value === null) return null;
  if (!isRecord(value)) return undefined;
  const [x, y, width, height] = [num(value.x), num(value.y), num(value.width), num(value.height)];
  return x === undefined || y === undefined || width === undefined || height === undefined ? undefined : { ...value, x, y, width, height };
}

function resizeMode(mode: JsonRecord | undefined): ResizeMode {
  const m = mode ?? {};
  switch (m.kind) {
    case "scale":
      return { ...m, kind: "scale", percent: num(m.percent) ?? 50 };
    case "fixed": {
      const fallback = RESIZE_MODES.fixed();
      return {
        ...m,
        kind: "fixed",
        width: num(m.width) ?? fallback.width,
        height: num(m.height) ?? fallback.height,
        fit: oneOf(FITS, m.fit) ?? "cover",
        anchor: oneOf(ANCHORS, m.anchor),
        transparentPad: bool(m.transparentPad),
      };
    }
    case "autoCrop":
      return {
        ...m,
        kind: "autoCrop",
        strategy: oneOf(["fitSubject", "smartCover"], m.strategy),
        sizeSpec: sizeSpec(m.sizeSpec),
        marginPercent: num(m.marginPercent),
        marginUnit: oneOf(["percent", "px"], m.marginUnit),
        marginPx: num(m.marginPx),
        overflow: oneOf(["clampInside", "padCanvas"], m.overflow),
        transparentPad: bool(m.transparentPad),
        protectFaces: bool(m.protectFaces),
        engine: oneOf(["auto", "birefnet"], m.engine),
        customRect: customRect(m.customRect),
      };
    default: {
      // Without a mode of a kind the editor makes, the step resizes as its inspector shows: the default.
      const fallback = RESIZE_MODES.edge();
      const edge = m.kind === "edge" ? m : fallback;
      return { ...edge, kind: "edge", edge: oneOf(EDGES, edge.edge) ?? "long", pixels: num(edge.pixels) ?? fallback.pixels };
    }
  }
}

function watermarkConfig(config: JsonRecord): WatermarkConfig {
  return {
    ...config,
    kind: oneOf(["text", "image"], config.kind),
    text: str(config.text),
    fontFamily: strOrNull(config.fontFamily),
    color: strOrNull(config.color),
    imagePath: strOrNull(config.imagePath),
    size: num(config.size),
    sizeMode: oneOf(["px", "percent"], config.sizeMode),
    rotation: num(config.rotation),
    opacity: num(config.opacity),
    position: oneOf(["fixed", "tile"], config.position),
    anchor: oneOf(ANCHORS, config.anchor),
    margin: num(config.margin),
    gapX: num(config.gapX),
    gapY: num(config.gapY),
  };
}

/** The back end's record of one step of the chain. */
export function runStep(step: PipelineStep): RunStep {
  const config = step.config ?? stepDefaults(step.type).config ?? {};
  switch (step.type) {
    case "removeBg":
      return { ...step, type: "removeBg" };
    case "upscale":
      return { ...step, type: "upscale", scale: step.scale === "4x" || step.scale === "2x" ? step.scale : "2x" };
    case "whiteBg":
      return { ...step, type: "whiteBg", config: { ...config, autoCutout: bool(config.autoCutout) } };
    case "resize":
      return {
        ...step,
        type: "resize",
        mode: resizeMode(step.mode),
        filter: oneOf(FILTERS, step.filter),
        background: step.background === null ? null : str(step.background),
      };
    case "rotate":
      return { ...step, type: "rotate", rotate: num(step.rotate), flipH: bool(step.flipH), flipV: bool(step.flipV) };
    case "watermark":
      return { ...step, type: "watermark", config: watermarkConfig(config) };
    case "faceMosaic":
      return { ...step, type: "faceMosaic", config: step.config };
  }
}

/** What `pipeline_run` is sent for these inputs, chain and output settings. */
export const runRequest = (inputs: string[], steps: readonly PipelineStep[], output: PipelineOutput): RunRequest => ({
  inputs,
  steps: steps.map(runStep),
  output,
});
