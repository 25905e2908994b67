// The batch mode as the shared batch machinery sees it: commands, texts, requests and results,
// and how its items are drawn (source size → output size, source → output format).
import { TriangleAlert } from "lucide-react";
import { createContext, useContext } from "react";
import { Tip } from "../../components/Tip";
import { assetUrl, cancelResize, listConvertibleImages, onResizeProgress, probeImages, resizeImages } from "../../commands";
import type { BatchItem, OutputWarning } from "../../commands/types";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatDimensions } from "../../lib/format";
import { columns, SizeLine, toolTexts, useBatchWorkspace, viewTexts, type BatchTool, type BatchView } from "../shared/batch";
import { FormatBadge } from "../shared/controls";
import { formatLabel } from "../shared/formats";
import { Thumbnail } from "../shared/Thumbnail";
import { sourceAndOutputFiles, type MenuFile } from "../shared/ItemMenu";
import {
  BATCH_DEFAULTS,
  BATCH_SUFFIX,
  CLEARED,
  CROP_EXTENSIONS,
  applyResult,
  cropItemOf,
  outputFormatOf,
  predictSize,
  requestFor,
  type BatchParams,
  type CropItem,
  type ResizeOutcome,
  type ResizeRequest,
  type ResizeWarning,
} from "./state";
import { thumbShape } from "./thumbShape";
import { warningsText } from "../convert/state";

// What both lists of the workspace (batch and automatic) share: the resize batch and its
// commands, the intake filters and the texts; each names its own closing toasts.
export const RESIZE_BATCH = {
  extensions: CROP_EXTENSIONS,
  browserAccept: "image/jpeg,image/png,image/webp,image/heic,image/heif,image/tiff,.heic,.heif,.tif,.tiff",
  namedBy: ["outputFormat"],
  listFolder: (dir: string) => listConvertibleImages(dir),
  send: (requests: ResizeRequest[]) => resizeImages(requests),
  subscribe: (handler: (report: BatchItem<ResizeOutcome>) => void) => onResizeProgress(handler),
  cancel: cancelResize,
  cancelCommand: "cancel_resize",
  matchBy: "index",
} as const;

export const cropTexts = (toastFailed: string, toastDone: string, mode?: string) =>
  toolTexts({
    label: "tool.crop.label",
    mode,
    added: "crop.toast.added",
    emptyFolder: "crop.toast.emptyFolder",
    desktopOnly: "crop.error.desktop",
    itemFailed: "crop.error.failed",
    toastFailed,
    toastDone,
  });

export const CROP_TOOL: BatchTool<CropItem, ResizeOutcome, ResizeRequest, BatchParams> = {
  ...RESIZE_BATCH,
  texts: cropTexts("crop.toast.failed", "crop.toast.done"),
  defaults: BATCH_DEFAULTS,
  defaultOutput: { saveMode: "original", suffixEnabled: false, suffix: BATCH_SUFFIX },
  cleared: CLEARED,
  itemOf: (source, t) => cropItemOf(source, t("crop.error.unsupported")),
  // Picked and dropped files are probed by the back end: HEIC and TIFF included, which the web
  // view cannot draw to measure.
  readPaths: async (paths, t) =>
    (await probeImages([...paths])).map((probe) =>
      cropItemOf({ ...probe, src: assetUrl(probe.path) }, probe.error ?? t("crop.error.unsupported")),
    ),
  request: requestFor,
  applyResult: (item, result, t) => applyResult(item, result, t("crop.error.failed")),
};

export const useCropBatch = (t: TranslateFn) => useBatchWorkspace(CROP_TOOL, t);
export type CropBatchModel = ReturnType<typeof useCropBatch>;

// The settings the cards predict their output size from.
export const CropParamsContext = createContext<BatchParams>(BATCH_DEFAULTS);

const dims = (w: number | null, h: number | null) => `${w && w > 0 ? w : "—"} × ${h && h > 0 ? h : "—"}`;

function useOutputDims(item: CropItem): string {
  const params = useContext(CropParamsContext);
  if (item.status === "done") return dims(item.outputWidth, item.outputHeight);
  const predicted = predictSize(item.width, item.height, params);
  return predicted ? formatDimensions(predicted.width, predicted.height) : "—";
}
function OutputDims({ item }: { item: CropItem }) {
  return <>{useOutputDims(item)}</>;
}
// On a narrow card the sizes may end in an ellipsis: the title holds them whole.
function CardDims({ item }: { item: CropItem }) {
  const text = `${dims(item.width, item.height)} → ${useOutputDims(item)}`;
  return (
    <span data-testid="card-dims" title={text}>
      {text}
    </span>
  );
}

function Formats({ item }: { item: CropItem }) {
  const params = useContext(CropParamsContext);
  const out = item.outputFormat ?? (item.format ? outputFormatOf(item.format, params.outputFormat) : null);
  if (out === null || out === item.format) return <FormatBadge format={out ?? item.format} />;
  return (
    <>
      <FormatBadge format={item.format} /> → <FormatBadge format={out} />
    </>
  );
}

// What a card shows where the web view cannot draw the picture.
const formatFallback = (item: CropItem) => <span className="thumb-fallback">{formatLabel(item.format)}</span>;

const ROW_THUMB_EDGE = 96; // the list row's thumbnail size, so the shaped picture shares its fetch

// The card's picture in the shape the run will write (see `thumbShape`), over the plain thumbnail.
function ShapedThumb({ item, variant }: { item: CropItem; variant: "rail" | "grid" | "list" }) {
  const params = useContext(CropParamsContext);
  const shape = thumbShape(item, params, variant === "list" ? 1 : 4 / 3);
  if (!shape) return null;
  const src = item.status === "done" && item.outputSrc ? item.outputSrc : item.src;
  const maxEdge = variant === "list" ? ROW_THUMB_EDGE : undefined;
  const { box, picture } = shape;
  return (
    <div className="crop-shape-stage" data-testid="thumb-shape" data-fit={shape.fit}>
      <div
        className={shape.fit === "pad" && shape.background === null ? "crop-shape-box checkerboard" : "crop-shape-box"}
        style={{ width: `${box.width}%`, height: `${box.height}%`, background: shape.background ?? undefined }}
        data-testid="thumb-shape-box"
      >
        {picture ? (
          <div
            className="crop-shape-picture"
            style={{ left: `${picture.left}%`, top: `${picture.top}%`, width: `${picture.width}%`, height: `${picture.height}%` }}
          >
            <Thumbnail src={src} maxEdge={maxEdge} imageStyle={{ objectFit: "fill" }} fallback={formatFallback(item)} />
          </div>
        ) : (
          <Thumbnail
            src={src}
            maxEdge={maxEdge}
            imageStyle={{ objectFit: shape.fit === "pad" ? "fill" : shape.fit, objectPosition: shape.position }}
            fallback={formatFallback(item)}
          />
        )}
      </div>
    </div>
  );
}

export const cropMenuFiles = (item: CropItem, t: TranslateFn): MenuFile[] =>
  sourceAndOutputFiles(item, t, "crop.menu.revealOutput", "crop.menu.copyOutput");

const CONVERT_WARNINGS: readonly string[] = ["alphaFlattened", "multiPage", "bitDepth"];
const isConvertWarning = (w: ResizeWarning): w is OutputWarning => CONVERT_WARNINGS.includes(w.code);

// Warnings of a finished item: the output's own in convert's words, "not enlarged" in this
// screen's, anything else by code and detail.
export function cropWarningsText(warnings: CropItem["warnings"], t: TranslateFn): string {
  return warnings
    .map((w) =>
      w.code === "notEnlarged"
        ? t("crop.warning.notEnlarged")
        : isConvertWarning(w)
          ? warningsText([w], t)
          : w.detail
            ? `${w.code}: ${w.detail}`
            : w.code,
    )
    .join(" · ");
}

export const CROP_VIEW: BatchView<CropItem> = {
  texts: viewTexts({
    done: "crop.status.done",
  }),
  SizeLine: ({ item, t }) => <SizeLine item={item} t={t} runningText="crop.status.running" errorText="crop.status.error" />,
  CardMeta: ({ item }) => (
    <>
      <CardDims item={item} />
      <Formats item={item} />
    </>
  ),
  columns: [
    columns.dims("compress.col.dims"),
    { id: "target", header: "crop.col.targetDims", width: "1.3fr", mono: true, cell: (item) => <OutputDims item={item} /> },
    { id: "format", header: "compress.col.format", width: "1.1fr", cell: (item) => <Formats item={item} /> },
    columns.original("compress.col.original"),
    columns.output("resized", "crop.col.outputSize", "crop.status.error"),
    columns.time("compress.col.elapsed"),
  ],
  menuFiles: cropMenuFiles,
  nameMark: (item, t) =>
    item.warnings.length > 0 && (
      <Tip lazy label={cropWarningsText(item.warnings, t)}>
        <span className="name-mark is-warning" data-testid="warning-mark">
          <TriangleAlert size={12} />
        </span>
      </Tip>
    ),
  thumbSrc: (item) => (item.status === "done" && item.outputSrc ? item.outputSrc : item.src),
  thumbFallback: formatFallback,
  minColumn: 164,
  thumbOverlay: (item, variant) => <ShapedThumb item={item} variant={variant} />,
};
