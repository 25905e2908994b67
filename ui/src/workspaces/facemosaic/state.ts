// The face-mosaic screen's records and pure steps: its item, the settings, the regions an item
// shows and sends, the edits of its boxes and the requests of an export.
import type { AnswerOf, BatchRequestOf } from "../../commands/types";
import { clamp } from "../../lib/format";
import { joinPath, sanitizeSuffix, splitFileName } from "../../lib/paths";
import type { ItemResult } from "../shared/batchRun";
import { sourceFormatOf, type SourceFormat } from "../shared/formats";
import { applyFileResult, isRunnable, makeItem, type ImageItem, type ItemSource } from "../shared/items";
import type { OutputSettings } from "../shared/naming";

export const TOOL_ID = "face-mosaic";
export const DEFAULT_SUFFIX = "-mosaic";
export const EXTENSIONS = ["jpg", "jpeg", "png", "webp", "heic", "heif", "tif", "tiff"];
export const UNDO_LIMIT = 30;

export type MosaicStyle = "mosaic" | "blur" | "solid" | "sticker";
export type MosaicShape = "ellipse" | "roundedRect" | "rect";
export type OutputChoice = "original" | "jpeg" | "png" | "webp";

export const STICKERS = [
  ["smile", "😊"],
  ["grin", "😄"],
  ["sunglasses", "😎"],
  ["wink", "😉"],
  ["star-eyes", "🤩"],
  ["giggle", "🤭"],
  ["mask", "😷"],
  ["clown", "🤡"],
  ["cat", "🐱"],
  ["dog", "🐶"],
  ["bear", "🐻"],
  ["panda", "🐼"],
  ["fox", "🦊"],
  ["flower", "🌸"],
  ["star", "⭐"],
  ["heart", "❤️"],
] as const;
export const SWATCHES = ["#18181B", "#FFFFFF", "#71717A", "#E4E4E7", "#09090B"];
// The stickers are the back end's own files, put beside the page by the interface's build.
export const stickerUrl = (id: string): string => `/stickers/${STICKERS.some(([known]) => known === id) ? id : "smile"}.png`;

export interface MosaicParams {
  style: MosaicStyle;
  shape: MosaicShape;
  intensity: number;
  adaptiveScale: boolean;
  paddingRatio: number;
  featherRatio: number;
  color: string;
  stickerId: string;
  customStickerPath: string | null;
  followFaceRoll: boolean;
  minConfidence: number;
  highRecall: boolean;
  format: OutputChoice;
  quality: number;
  background: string;
}

export const DEFAULTS: MosaicParams = {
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
  format: "original",
  quality: 92,
  background: "#FFFFFF",
};

export interface Face {
  id: string;
  x: number;
  y: number;
  width: number;
  height: number;
  confidence: number;
  rollDeg: number;
}
export interface Detection {
  width: number;
  height: number;
  faces: Face[];
}
export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}
export interface Override extends Partial<Box> {
  enabled: boolean;
}
export interface Edits {
  autoOverrides: Record<string, Override>;
  manualRegions: Region[];
}
export interface Region extends Box {
  id: string;
  source: "auto" | "manual";
  enabled: boolean;
  modified: boolean;
  confidence: number;
  rollDeg: number;
}

export type DetectStatus = "pending" | "detecting" | "done" | "error";
export interface MosaicItem extends ImageItem<SourceFormat> {
  detectStatus: DetectStatus;
  detectError: string | null;
  detection: Detection | null;
  edits: Edits;
  undoStack: Edits[];
  redoStack: Edits[];
}

export const NO_EDITS: Edits = { autoOverrides: {}, manualRegions: [] };
export const hasEdits = (edits: Edits): boolean => Object.keys(edits.autoOverrides).length > 0 || edits.manualRegions.length > 0;

type Probed = ItemSource & { format?: string | null };
export function mosaicItemOf(source: Probed, unsupportedText: string, probeError: string | null = null): MosaicItem {
  const format = (source.format as SourceFormat | null | undefined) ?? sourceFormatOf(source.path || source.name);
  return {
    ...makeItem(source, format, format ? null : (probeError ?? unsupportedText)),
    detectStatus: "pending",
    detectError: null,
    detection: null,
    edits: NO_EDITS,
    undoStack: [],
    redoStack: [],
  };
}

// Detected faces the threshold keeps (or the user touched), then the boxes drawn by hand.
export function regionsOf(item: Pick<MosaicItem, "detection" | "edits">, minConfidence: number): Region[] {
  const { autoOverrides, manualRegions } = item.edits;
  const auto: Region[] = [];
  for (const face of item.detection?.faces ?? []) {
    const override = autoOverrides[face.id];
    if (!override && face.confidence < minConfidence) continue;
    auto.push({
      id: face.id,
      source: "auto",
      enabled: override ? override.enabled : true,
      modified: !!override,
      x: override?.x ?? face.x,
      y: override?.y ?? face.y,
      width: override?.width ?? face.width,
      height: override?.height ?? face.height,
      confidence: face.confidence,
      rollDeg: face.rollDeg,
    });
  }
  return [...auto, ...manualRegions];
}

export const manualRegion = (box: Box): Region => ({
  ...box,
  id: `manual-${Date.now()}-${Math.random().toString(36).slice(2, 6).padEnd(4, "0")}`,
  source: "manual",
  enabled: true,
  modified: false,
  confidence: 1,
  rollDeg: 0,
});

// Each edit keeps the earlier edits for undo (the last 30) and forgets what was undone.
export function withEdits(item: MosaicItem, edits: Edits): MosaicItem {
  return {
    ...item,
    edits,
    undoStack: [...item.undoStack, item.edits].slice(-UNDO_LIMIT),
    redoStack: [],
    status: item.status === "done" ? "pending" : item.status,
  };
}
export function undo(item: MosaicItem): MosaicItem {
  const previous = item.undoStack.at(-1);
  if (!previous) return item;
  return {
    ...item,
    edits: previous,
    undoStack: item.undoStack.slice(0, -1),
    redoStack: [...item.redoStack, item.edits].slice(-UNDO_LIMIT),
  };
}
export function redo(item: MosaicItem): MosaicItem {
  const next = item.redoStack.at(-1);
  if (!next) return item;
  return { ...item, edits: next, redoStack: item.redoStack.slice(0, -1), undoStack: [...item.undoStack, item.edits].slice(-UNDO_LIMIT) };
}

const overrideOf = (edits: Edits, id: string): Override => edits.autoOverrides[id] ?? { enabled: true };
const setOverride = (edits: Edits, id: string, override: Override): Edits => ({
  ...edits,
  autoOverrides: { ...edits.autoOverrides, [id]: override },
});

export const toggled = (edits: Edits, id: string): Edits =>
  setOverride(edits, id, { ...overrideOf(edits, id), enabled: !overrideOf(edits, id).enabled });
export const switched = (edits: Edits, ids: readonly string[], enabled: boolean): Edits =>
  ids.reduce((next, id) => setOverride(next, id, { ...overrideOf(next, id), enabled }), edits);

export function moved(edits: Edits, region: Region, box: Box): Edits {
  if (region.source === "auto") return setOverride(edits, region.id, { ...overrideOf(edits, region.id), ...box });
  return { ...edits, manualRegions: edits.manualRegions.map((r) => (r.id === region.id ? { ...r, ...box } : r)) };
}

export function deleted(edits: Edits, region: Region): Edits {
  if (region.source === "auto") return switched(edits, [region.id], false);
  return { ...edits, manualRegions: edits.manualRegions.filter((r) => r.id !== region.id) };
}

// The detector lists faces largest first: the first is kept visible, every other one masked.
export function keptLargest(edits: Edits, regions: readonly Region[]): Edits {
  const auto = regions.filter((r) => r.source === "auto").map((r) => r.id);
  if (auto.length < 2) return edits;
  return switched(switched(edits, auto.slice(1), true), auto.slice(0, 1), false);
}

// The style every region of an export is covered with: the first twelve settings.
export function globalStyleOf(params: MosaicParams): MosaicRequest["globalStyle"] {
  const { format: _format, quality: _quality, background: _background, ...style } = params;
  return style;
}

// Null while the item was neither detected nor edited: the back end then detects by itself.
export function regionsSent(item: MosaicItem, params: MosaicParams): MosaicRequest["regions"] {
  if (!item.detection && !hasEdits(item.edits)) return null;
  return regionsOf(item, params.minConfidence)
    .filter((r) => r.enabled)
    .map((r) => ({ x: r.x, y: r.y, width: r.width, height: r.height, rollDeg: r.rollDeg, stickerId: null, customStickerPath: null }));
}

export function outputFormatOf(choice: OutputChoice, source: SourceFormat | null): "jpeg" | "png" | "webp" {
  if (choice !== "original") return choice;
  return source === "jpeg" || source === "heic" ? "jpeg" : source === "webp" ? "webp" : "png";
}

const EXTENSION = { jpeg: "jpg", png: "png", webp: "webp" } as const;
export function mosaicOutputPath(item: MosaicItem, params: MosaicParams, output: OutputSettings): string {
  const custom = output.saveMode === "custom";
  const folder = custom && output.outputDir ? output.outputDir : item.directory;
  const cleaned = sanitizeSuffix(output.suffix).trim();
  const suffix = !custom ? cleaned || DEFAULT_SUFFIX : output.suffixEnabled ? cleaned : "";
  return joinPath(folder, `${splitFileName(item.name).base}${suffix}.${EXTENSION[outputFormatOf(params.format, item.format)]}`);
}

export type MosaicRequest = BatchRequestOf<"face_mosaic_images">;

export function requestFor(item: MosaicItem, params: MosaicParams, output: OutputSettings): MosaicRequest {
  return {
    input: item.path,
    output: mosaicOutputPath(item, params, output),
    globalStyle: globalStyleOf(params),
    regions: regionsSent(item, params),
    format: outputFormatOf(params.format, item.format),
    quality: Math.round(clamp(params.quality, 0, 255)),
    background: params.background,
    overwrite: false,
  };
}

export type MosaicOutcome = NonNullable<AnswerOf<"face_mosaic_images">[number]["outcome"]>;

// A failure of the whole command is not the item's: it goes back to idle, to be exported again.
export const applyResult = (item: MosaicItem, result: ItemResult<MosaicOutcome>, failedText: string): MosaicItem =>
  result.kind === "error" && result.command ? { ...item, status: "pending", error: null } : applyFileResult(item, result, failedText);

// A face search still going on (or failed) is not ready, though an export would send the image
// for the back end to search itself: the footer counts only what is ready.
export const isReady = (item: MosaicItem): boolean =>
  isRunnable(item) && item.detectStatus !== "detecting" && item.detectStatus !== "error";

export interface FooterCounts {
  total: number; // the images an export sends
  ready: number;
  exported: number;
  failed: number;
}

export function footerCounts(items: readonly MosaicItem[]): FooterCounts {
  const sent = items.filter(isRunnable);
  return {
    total: sent.length,
    ready: sent.filter(isReady).length,
    exported: sent.filter((i) => i.status === "done").length,
    failed: sent.filter((i) => i.status === "error").length,
  };
}
