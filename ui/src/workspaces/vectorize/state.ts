// The vectorize tool's options, presets and output naming.
import { joinPath, sanitizeSuffix, splitFileName } from "../../lib/paths";
import type { SaveMode } from "../shared/naming";

export type ColorMode = "color" | "binary";
export type CurveMode = "spline" | "polygon" | "pixel";
export type Hierarchical = "stacked" | "cutout";

export interface VectorizeOptions {
  colorMode: ColorMode;
  curveMode: CurveMode;
  hierarchical: Hierarchical;
  filterSpeckle: number;
  colorPrecision: number;
  layerDifference: number;
  cornerThreshold: number;
  pathPrecision: number;
  binaryThreshold: number;
  invert: boolean;
  removeBackground: boolean;
  maxDimension: number;
}

// The Logo preset's values, with the background and resolution defaults.
export const DEFAULT_OPTIONS: VectorizeOptions = {
  colorMode: "color",
  curveMode: "spline",
  hierarchical: "stacked",
  filterSpeckle: 4,
  colorPrecision: 6,
  layerDifference: 24,
  cornerThreshold: 60,
  pathPrecision: 2,
  binaryThreshold: 128,
  invert: false,
  removeBackground: false,
  maxDimension: 1600,
};

export type PresetId = "logo" | "illustration" | "bw" | "poster";
type PresetValues = Omit<VectorizeOptions, "removeBackground" | "maxDimension">;
const preset = (
  colorMode: ColorMode,
  filterSpeckle: number,
  colorPrecision: number,
  layerDifference: number,
  cornerThreshold: number,
  pathPrecision: number,
): PresetValues => ({
  colorMode,
  curveMode: "spline",
  hierarchical: "stacked",
  filterSpeckle,
  colorPrecision,
  layerDifference,
  cornerThreshold,
  pathPrecision,
  binaryThreshold: 128,
  invert: false,
});

export const PRESETS: readonly { id: PresetId; values: PresetValues }[] = [
  { id: "logo", values: preset("color", 4, 6, 24, 60, 2) },
  { id: "illustration", values: preset("color", 2, 7, 14, 55, 2) },
  { id: "bw", values: preset("binary", 4, 6, 16, 60, 2) },
  { id: "poster", values: preset("color", 8, 5, 48, 120, 1) },
];

// The preset whose ten values all equal the options, else none.
export function presetOf(options: VectorizeOptions): PresetId | null {
  const found = PRESETS.find(({ values }) => (Object.keys(values) as (keyof PresetValues)[]).every((key) => values[key] === options[key]));
  return found?.id ?? null;
}

export const MAX_DIMENSIONS = [1024, 1600, 2048, 0] as const;

export interface SaveSettings {
  saveMode: SaveMode;
  outputDir: string | null;
  suffixEnabled: boolean;
  suffix: string;
}

export const DEFAULT_SAVE: SaveSettings = { saveMode: "original", outputDir: null, suffixEnabled: false, suffix: "-vector" };

// The source's name up to its last dot (the whole name when the dot is first or missing), the
// cleaned suffix while its switch is on, and ".svg", in the chosen folder or the source's.
export function outputPathFor(name: string, directory: string, save: SaveSettings): string {
  const { base } = splitFileName(name);
  const suffix = save.suffixEnabled ? sanitizeSuffix(save.suffix) : "";
  const folder = save.saveMode === "custom" && save.outputDir ? save.outputDir : directory;
  return joinPath(folder, `${base}${suffix}.svg`);
}

export const PREVIEW_DEBOUNCE_MS = 200;
export const COPIED_MS = 1800;
