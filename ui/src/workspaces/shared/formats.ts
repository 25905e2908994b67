// The format words of the batch tools: which extensions each reads, what they are called, and
// the extension each output format is written with.
import { fileExtension } from "../../lib/paths";

export type SourceFormat = "jpeg" | "png" | "webp" | "heic" | "tiff";
export type CompressFormat = "jpeg" | "png" | "webp" | "gif";
export type OutputFormat = "jpeg" | "png" | "webp";

const CONVERTIBLE: Readonly<Record<string, SourceFormat>> = {
  jpg: "jpeg",
  jpeg: "jpeg",
  png: "png",
  webp: "webp",
  heic: "heic",
  heif: "heic",
  tif: "tiff",
  tiff: "tiff",
};
const COMPRESSIBLE: Readonly<Record<string, CompressFormat>> = { jpg: "jpeg", jpeg: "jpeg", png: "png", webp: "webp", gif: "gif" };

export const CONVERTIBLE_EXTENSIONS = Object.keys(CONVERTIBLE);
export const COMPRESSIBLE_EXTENSIONS = Object.keys(COMPRESSIBLE);

export const sourceFormatOf = (path: string): SourceFormat | null => CONVERTIBLE[fileExtension(path)] ?? null;
export const compressFormatOf = (path: string): CompressFormat | null => COMPRESSIBLE[fileExtension(path)] ?? null;

// An output format, or "original": the source's own where it is written, else the nearest one.
export type OutputChoice = "original" | OutputFormat;

// "original" keeps JPEG, PNG and WebP; HEIC (and a source of no known format) becomes JPEG and
// TIFF lossless PNG.
export function outputFormatOf(source: SourceFormat | null, choice: OutputChoice): OutputFormat {
  if (choice !== "original") return choice;
  return source === "png" || source === "tiff" ? "png" : source === "webp" ? "webp" : "jpeg";
}

export const OUTPUT_EXTENSIONS: Readonly<Record<OutputFormat, string>> = { jpeg: ".jpg", png: ".png", webp: ".webp" };

const LABELS: Readonly<Record<string, string>> = { jpeg: "JPEG", png: "PNG", webp: "WebP", heic: "HEIC", tiff: "TIFF", gif: "GIF" };
export const formatLabel = (format: string | null | undefined): string => (format && LABELS[format]) || "—";

export const DEFAULT_BACKGROUND = "#FFFFFF";
export const BACKGROUND_SWATCHES = ["#FFFFFF", "#000000", "#F5F5F5"] as const;

// A quality maps back to a preset only when it is the preset's exact value.
export const COMPRESS_PRESETS = [
  { id: "light", quality: 90 },
  { id: "standard", quality: 80 },
  { id: "strong", quality: 65 },
  { id: "extreme", quality: 45 },
] as const;
export type CompressPreset = (typeof COMPRESS_PRESETS)[number]["id"];
export const presetOfQuality = (quality: number): CompressPreset | null => COMPRESS_PRESETS.find((p) => p.quality === quality)?.id ?? null;
