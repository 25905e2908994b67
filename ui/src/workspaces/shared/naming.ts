// Where a batch tool writes each output, and when it may write over an earlier one.
import { isSameFolder, joinPath, sanitizeSuffix, splitFileName } from "../../lib/paths";
import type { ImageItem } from "./items";

export type SaveMode = "original" | "custom";

export interface OutputSettings {
  saveMode: SaveMode;
  outputDir: string | null;
  suffixEnabled: boolean; // counts in custom mode only; next to the source a suffix always applies
  suffix: string;
}

export const suffixApplies = (settings: OutputSettings): boolean => settings.saveMode === "original" || settings.suffixEnabled;

export const outputFolderOf = (item: Pick<ImageItem, "directory">, settings: OutputSettings): string =>
  settings.saveMode === "original" ? item.directory : (settings.outputDir ?? "");

// The source's base, the cleaned suffix when one applies, and the extension: the source's own
// unless the tool writes another format.
export function outputPathOf(item: Pick<ImageItem, "name" | "directory">, settings: OutputSettings, extension?: string): string {
  const { base, extension: own } = splitFileName(item.name);
  const suffix = suffixApplies(settings) ? sanitizeSuffix(settings.suffix) : "";
  return joinPath(outputFolderOf(item, settings), `${base}${suffix}${extension ?? own}`);
}

// An item writes over its own previous output only; everything else asks for a fresh name and
// the back end picks a free one.
export function outputTarget(item: Pick<ImageItem, "outputPath">, computed: string): { output: string; overwrite: boolean } {
  return item.outputPath ? { output: item.outputPath, overwrite: true } : { output: computed, overwrite: false };
}

// Why a run cannot start with these settings, as the tool's message key; null when it can.
export type OutputProblem = "noFolder" | "suffixRequired";
export function outputProblem(settings: OutputSettings): OutputProblem | null {
  if (settings.saveMode === "custom" && !settings.outputDir) return "noFolder";
  if (settings.saveMode === "original" && sanitizeSuffix(settings.suffix).trim() === "") return "suffixRequired";
  return null;
}

// Convert names its output after the source, with the suffix only while its switch is on; where
// that would be the source itself (same format, same folder, no suffix) it adds its own suffix.
export function convertSuffix(item: Pick<ImageItem, "directory">, settings: OutputSettings, sameFormat: boolean): string {
  const cleaned = settings.suffixEnabled ? sanitizeSuffix(settings.suffix) : "";
  if (cleaned !== "" || !sameFormat) return cleaned;
  const sameFolder = settings.saveMode === "original" || isSameFolder(settings.outputDir ?? "", item.directory);
  return sameFolder ? "-converted" : "";
}
