// The automatic mode's list as the shared batch machinery sees it: its own items (the crop
// item with its detection and the user's box), settings, requests and results.
import { AlertCircle } from "lucide-react";
import { assetUrl, probeImages } from "../../../commands";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { formatBytes, formatDimensions } from "../../../lib/format";
import { SizeLine, viewTexts, type BatchTool, type BatchView } from "../../shared/batch";
import { outputTarget } from "../../shared/naming";
import {
  BATCH_DEFAULTS,
  CLEARED,
  applyResult,
  cropItemOf,
  cropOutputPath,
  outputFormatOf,
  type CropItem,
  type OutputChoice,
  type ResizeOutcome,
  type ResizeRequest,
} from "../state";
import { cropMenuFiles, cropTexts, RESIZE_BATCH } from "../tool";
import { AutoCardPicture } from "./AutoCard";
import { autoCropMode, planAutoCrop, type AutoSettings, type Detection, type Rect } from "./planner";

export const AUTO_SUFFIX = "-autocrop";
export type DetectStatus = "idle" | "detecting" | "ready" | "error";

export interface AutoItem extends CropItem {
  detectStatus: DetectStatus;
  detection: Detection | null;
  detectError: string | null;
  customRect: Rect | null;
}

export interface AutoParams extends AutoSettings {
  outputFormat: OutputChoice;
  quality: number;
  background: string;
}

export const AUTO_DEFAULTS: AutoParams = {
  strategy: "fitSubject",
  sizeKind: "fixedSize",
  width: 1200,
  height: 1200,
  ratioW: 1,
  ratioH: 1,
  marginPercent: 10,
  marginUnit: "percent",
  marginPx: 40,
  overflow: "clampInside",
  transparentPad: false,
  protectFaces: true,
  withoutEnlargement: false,
  outputFormat: "original",
  quality: 90,
  background: BATCH_DEFAULTS.background,
};

function autoItemOf(source: Parameters<typeof cropItemOf>[0], unsupported: string): AutoItem {
  const item = cropItemOf(source, unsupported);
  return { ...item, detectStatus: item.format ? "idle" : "error", detection: null, detectError: null, customRect: null };
}

export function autoRequest(item: AutoItem, p: AutoParams, settings: Parameters<typeof cropOutputPath>[3]): ResizeRequest {
  const format = outputFormatOf(item.format, p.outputFormat);
  return {
    input: item.path,
    ...outputTarget(item, cropOutputPath(item, item.format, format, settings, AUTO_SUFFIX)),
    mode: autoCropMode(p, item.customRect),
    withoutEnlargement: p.withoutEnlargement,
    filter: "lanczos3",
    format,
    quality: p.quality,
    background: p.background,
  };
}

export const AUTO_TOOL: BatchTool<AutoItem, ResizeOutcome, ResizeRequest, AutoParams> = {
  ...RESIZE_BATCH,
  texts: cropTexts("crop.auto.toast.failed", "crop.auto.toast.done", "crop.mode.auto"),
  defaults: AUTO_DEFAULTS,
  defaultOutput: { saveMode: "original", suffixEnabled: false, suffix: AUTO_SUFFIX },
  cleared: CLEARED as Partial<AutoItem>,
  itemOf: (source, t) => autoItemOf(source, t("crop.error.unsupported")),
  readPaths: async (paths, t) =>
    (await probeImages([...paths])).map((probe) =>
      autoItemOf({ ...probe, src: assetUrl(probe.path) }, probe.error ?? t("crop.error.unsupported")),
    ),
  request: autoRequest,
  applyResult: (item, result, t) => applyResult(item, result, t("crop.error.failed")) as AutoItem,
  // A reset frames every item by the defaults again: a dragged box is a setting too.
  resetItems: (items) => items.map((item) => (item.customRect ? { ...item, customRect: null } : item)),
};

// The size a card shows: written, else planned, else the source's.
export function shownSize(item: AutoItem, p: AutoParams): string {
  if (item.status === "done" && item.outputWidth && item.outputHeight) return formatDimensions(item.outputWidth, item.outputHeight);
  const plan = planAutoCrop(item.width, item.height, item.detection, p, item.customRect);
  return plan ? formatDimensions(plan.outputWidth, plan.outputHeight) : item.width > 0 ? formatDimensions(item.width, item.height) : "—";
}

export const autoView = (params: AutoParams): BatchView<AutoItem> => ({
  texts: viewTexts({
    done: "crop.status.done",
  }),
  // The output size (written, planned or the source's), then "Adjusted" or the file size (the output's after a run).
  SizeLine: ({ item, t }: { item: AutoItem; t: TranslateFn }) =>
    item.status === "pending" || item.status === "done" ? (
      <span className="size-line" data-testid="size-line">
        {shownSize(item, params)} ·{" "}
        {item.customRect
          ? t("crop.auto.source.custom")
          : formatBytes(item.status === "done" && item.bytesOut !== null ? item.bytesOut : item.sizeBytes)}
      </span>
    ) : (
      <SizeLine item={item} t={t} runningText="crop.status.running" errorText="crop.status.error" />
    ),
  columns: [],
  menuFiles: cropMenuFiles,
  thumbSrc: (item) => item.src,
  CardPicture: ({ item, defer }) => <AutoCardPicture item={item} params={params} defer={defer} />,
  working: (item) => item.status === "running" || item.detectStatus === "detecting",
  // A failed detection leaves the item runnable (the run detects again), marked with its text.
  ThumbOverlay: ({ item }) =>
    item.detectError && !item.error && item.status !== "done" ? (
      <span className="status-mark is-error" title={item.detectError}>
        <AlertCircle size={12} />
      </span>
    ) : null,
});

// What the output can be for the items that will run: lossless (PNG only) and able to keep
// transparency, by the chosen format or, for Original, by the sources.
export function outputTraits(p: AutoParams, runnable: readonly AutoItem[]) {
  const original = p.outputFormat === "original";
  const sources = (formats: readonly string[]) => runnable.some((i) => i.format !== null && formats.includes(i.format));
  return {
    png: p.outputFormat === "png" || (original && runnable.length > 0 && runnable.every((i) => i.format === "png" || i.format === "tiff")),
    canBeTransparent: p.outputFormat === "png" || p.outputFormat === "webp" || (original && sources(["png", "webp", "tiff"])),
    jpeg: p.outputFormat === "jpeg" || (original && sources(["jpeg", "heic"])),
  };
}
