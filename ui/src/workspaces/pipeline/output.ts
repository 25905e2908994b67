// The pipeline's output settings: defaults, the node's summary and the example file name.
import type { Size } from "./steps";

export type OutputFormat = "original" | "jpeg" | "png" | "pngLossy" | "webp";
export type SaveMode = "sameDir" | "subfolder" | "customDir";

export interface PipelineOutput {
  format: OutputFormat;
  quality: number;
  targetSizeKb: number | null;
  background: string;
  keepMetadata: boolean;
  saveMode: SaveMode;
  subfolderName: string;
  customDir: string | null;
  nameTemplate: string;
  indexStart: number;
  indexPad: number;
  overwrite: boolean;
}

export const OUTPUT_DEFAULTS: PipelineOutput = {
  format: "jpeg",
  quality: 85,
  targetSizeKb: null,
  background: "#FFFFFF",
  keepMetadata: false,
  saveMode: "subfolder",
  subfolderName: "velmora-output",
  customDir: null,
  nameTemplate: "{name}_out",
  indexStart: 1,
  indexPad: 2,
  overwrite: false,
};

export const TARGET_SIZE_RANGE = { min: 10, max: 50000 } as const;

/** The typed target size in KB: a positive number rounded into range, anything else no target. */
export function targetSizeOf(text: string): number | null {
  const n = Number(text);
  if (text.trim() === "" || !Number.isFinite(n) || n <= 0) return null;
  return Math.min(TARGET_SIZE_RANGE.max, Math.max(TARGET_SIZE_RANGE.min, Math.round(n)));
}

export const TEMPLATE_TOKENS = ["{name}", "{index}", "{dims}", "{date}"] as const;

export function outputSummary(o: PipelineOutput): string {
  const format = o.format === "original" ? "Original" : o.format === "pngLossy" ? "PNG-Q" : o.format.toUpperCase();
  const detail = o.targetSizeKb ? `≤${o.targetSizeKb}KB` : o.format === "png" ? "Lossless" : `Q${o.quality}`;
  return `${format} · ${detail}`;
}

const todayUtc = (now: Date) => now.toISOString().slice(0, 10);

const sanitize = (text: string, fallback: string) => {
  const cleaned = text
    .trim()
    .replace(/[/\\:\0]/g, "_")
    .trim()
    .replace(/^\.+|\.+$/g, "");
  return cleaned === "" ? fallback : cleaned;
};

/** The name the first image would get, as the back end makes it. */
export function exampleName(
  o: PipelineOutput,
  fileName: string | null,
  size: Size | null,
  sourceFormat: string | null,
  now = new Date(),
): string {
  const name = fileName ?? "sample.jpg";
  const dot = name.lastIndexOf(".");
  const stem = (dot > 0 ? name.slice(0, dot) : name) || "photo";
  const { width, height } = size ?? { width: 1200, height: 1200 };
  const pad = Math.min(6, Math.max(1, Math.round(o.indexPad) || 2));
  const index = String(Math.max(0, Math.round(o.indexStart))).padStart(pad, "0");
  const template = o.nameTemplate.trim() === "" ? "{name}_out" : o.nameTemplate;
  const filled = template
    .replaceAll("{name}", stem)
    .replaceAll("{index}", index)
    .replaceAll("{width}", String(width))
    .replaceAll("{height}", String(height))
    .replaceAll("{dims}", `${width}x${height}`)
    .replaceAll("{date}", todayUtc(now));
  const ext =
    o.format === "png" || o.format === "pngLossy"
      ? "png"
      : o.format === "webp"
        ? "webp"
        : o.format === "jpeg"
          ? "jpg"
          : sourceFormat === "png" || sourceFormat === "webp"
            ? sourceFormat
            : "jpg";
  return `${sanitize(filled, `${stem}_out`)}.${ext}`;
}
