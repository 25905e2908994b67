// The upscale tool as the shared batch machinery sees it: its commands, texts, requests and
// results with the tile progress of the running item, and how its items are drawn on cards and
// in the list.
import { createContext, useContext } from "react";
import { assetUrl, cancelUpscale, listConvertibleImages, onUpscaleProgress, probeImages, upscaleImages } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, formatDimensions, formatElapsed, formatPercent } from "../../lib/format";
import { Tip } from "../../components/Tip";
import { columns, phaseReports, toolTexts, useBatchWorkspace, viewTexts, type BatchTool, type BatchView } from "../shared/batch";
import { FormatBadge, ProgressBar } from "../shared/controls";
import { sourceAndOutputFiles, type MenuFile } from "../shared/ItemMenu";
import {
  CLEARED,
  DEFAULT_PARAMS,
  DEFAULT_SUFFIX,
  EXTENSIONS,
  applyResult,
  expectedSize,
  requestFor,
  startedItem,
  upscaleItemOf,
  type UpscaleItem,
  type UpscaleOutcome,
  type UpscaleParams,
  type Scale,
  type UpscaleRequest,
} from "./state";

export const UPSCALE_TOOL: BatchTool<UpscaleItem, UpscaleOutcome, UpscaleRequest, UpscaleParams> = {
  texts: toolTexts({
    label: "tool.upscale.label",
    added: "upscale.toast.added",
    emptyFolder: "upscale.toast.emptyFolder",
    desktopOnly: "upscale.error.desktop",
    itemFailed: "upscale.error.failed",
    toastFailed: "upscale.toast.failed",
    toastDone: "upscale.toast.done",
  }),
  extensions: EXTENSIONS,
  browserAccept: "image/jpeg,image/png,image/webp,image/heic,image/heif,image/tiff",
  defaults: DEFAULT_PARAMS,
  defaultOutput: { saveMode: "original", suffixEnabled: false, suffix: DEFAULT_SUFFIX },
  // The names follow the target format; a new scale, quality or background rewrites the same files.
  namedBy: ["outputFormat"],
  cleared: CLEARED,
  itemOf: (source, t) => upscaleItemOf(source, t("upscale.error.unsupported")),
  readPaths: async (paths, t) =>
    (await probeImages([...paths])).map((probe) =>
      upscaleItemOf({ ...probe, src: assetUrl(probe.path) }, t("upscale.error.unsupported"), probe.error ?? null),
    ),
  listFolder: (dir) => listConvertibleImages(dir),
  request: (item, params, output) => requestFor(item, params, output),
  applyResult: (item, result, t) => applyResult(item, result, t("upscale.error.failed")),
  send: (requests) => upscaleImages(requests),
  subscribe: phaseReports<UpscaleOutcome>(onUpscaleProgress),
  phased: true,
  started: startedItem,
  cancel: cancelUpscale,
  cancelCommand: "cancel_upscale",
  matchBy: "index",
  closing: (counts) =>
    counts.cancelled > 0
      ? counts.done > 0
        ? { kind: "info", key: "upscale.toast.cancelledPartial", count: counts.done }
        : { kind: "info", key: "upscale.toast.cancelled", count: 0 }
      : counts.failed > 0
        ? { kind: "error", key: "upscale.toast.failed", count: counts.failed }
        : { kind: "success", key: "upscale.toast.done", count: counts.done },
};

export const useUpscale = (t: TranslateFn) => useBatchWorkspace(UPSCALE_TOOL, t);
export type UpscaleModel = ReturnType<typeof useUpscale>;

export const upscaleMenuFiles = (item: UpscaleItem, t: TranslateFn): MenuFile[] =>
  sourceAndOutputFiles(item, t, "upscale.menu.revealUpscaled", "upscale.menu.copyUpscaled");

const done = (item: UpscaleItem) => item.status === "done" && item.bytesOut !== null;
const percentText = (item: UpscaleItem) => formatPercent(Math.round(item.progress ?? 0));
const badgeOf = (scale: Scale | null) => (scale === "4x" ? "4×" : "2×");
const scaleBadge = (item: UpscaleItem) => badgeOf(item.outputScale);
const outputDims = (item: UpscaleItem) =>
  item.outputWidth !== null && item.outputHeight !== null ? formatDimensions(item.outputWidth, item.outputHeight) : null;

// The scale chosen now, for what waiting items will become (the cards are memoised on the view,
// so they read it here rather than through their props).
export const ScaleContext = createContext<Scale>(DEFAULT_PARAMS.scale);

// The output size when done, else the size the chosen scale will give, else nothing.
function useOutputDims(item: UpscaleItem): string | null {
  const scale = useContext(ScaleContext);
  if (done(item)) return outputDims(item);
  const size = expectedSize(item, scale);
  return size ? formatDimensions(size.width, size.height) : null;
}

function OutputDims({ item }: { item: UpscaleItem }) {
  return <>{useOutputDims(item) ?? "—"}</>;
}

function UpscaleCardMeta({ item }: { item: UpscaleItem }) {
  const dims = useOutputDims(item);
  return (
    <>
      <span>
        {item.width > 0 && item.height > 0 ? formatDimensions(item.width, item.height) : formatBytes(item.sizeBytes)}
        {dims ? ` → ${dims}` : ""}
      </span>
      <FormatBadge format={done(item) ? item.outputFormat : item.format} />
    </>
  );
}

function UpscaleSizeLine({ item, t }: { item: UpscaleItem; t: TranslateFn }) {
  if (done(item)) {
    const dims = outputDims(item);
    const source = item.width > 0 && item.height > 0 ? formatDimensions(item.width, item.height) : "";
    return (
      <Tip lazy label={dims ? `${source} → ${dims}` : ""}>
        <span className="size-line is-done" data-testid="size-line">
          {dims ?? formatBytes(item.bytesOut!)} · {scaleBadge(item)}
        </span>
      </Tip>
    );
  }
  if (item.status === "running")
    return (
      <span className="size-line is-running" data-testid="size-line">
        {t("upscale.status.running")} {percentText(item)}
      </span>
    );
  if (item.status === "error") {
    return (
      <Tip lazy label={item.error ?? ""}>
        <span className="size-line is-error" data-testid="size-line">
          {t("upscale.status.error")}
        </span>
      </Tip>
    );
  }
  return <WaitingSizeLine item={item} />;
}

// A grid card's last line: a done item's file sizes and the time it took; else as on the rail.
function UpscaleGridSizeLine({ item, t }: { item: UpscaleItem; t: TranslateFn }) {
  if (!done(item)) return <UpscaleSizeLine item={item} t={t} />;
  const time = item.elapsedMs !== null ? formatElapsed(item.elapsedMs) : "—";
  return (
    <span className="size-line is-done" data-testid="size-line">
      {formatBytes(item.sizeBytes)} → {formatBytes(item.bytesOut!)} · {time}
    </span>
  );
}

// A waiting item: its size and the scale it will be upscaled by, else its file size.
function WaitingSizeLine({ item }: { item: UpscaleItem }) {
  const scale = useContext(ScaleContext);
  const known = item.width > 0 && item.height > 0;
  return (
    <span className="size-line" data-testid="size-line">
      {known ? `${formatDimensions(item.width, item.height)} → ${badgeOf(scale)}` : formatBytes(item.sizeBytes)}
    </span>
  );
}

export const UPSCALE_VIEW: BatchView<UpscaleItem> = {
  texts: viewTexts(),
  SizeLine: UpscaleSizeLine,
  GridSizeLine: UpscaleGridSizeLine,
  CardMeta: UpscaleCardMeta,
  columns: [
    columns.dims("compress.col.dims"),
    {
      id: "target",
      header: "crop.col.targetDims",
      width: "1.3fr",
      mono: true,
      cell: (item) => <OutputDims item={item} />,
    },
    columns.format("compress.col.format"),
    columns.original("compress.col.original"),
    {
      id: "output",
      header: "upscale.col.upscaled",
      width: "1.1fr",
      mono: true,
      cell: (item, t) =>
        item.status === "error" ? (
          <span className="is-error">{t("upscale.status.error")}</span>
        ) : done(item) ? (
          (outputDims(item) ?? formatBytes(item.bytesOut!))
        ) : item.status === "running" ? (
          percentText(item)
        ) : (
          "—"
        ),
    },
    columns.time("compress.col.elapsed"),
  ],
  menuFiles: upscaleMenuFiles,
  // The rail's running card follows its tiles.
  thumbOverlay: (item, variant) =>
    variant === "rail" && item.status === "running" ? <ProgressBar className="card-progress" percent={item.progress ?? 0} /> : null,
  thumbSrc: (item) => (done(item) && item.outputSrc ? item.outputSrc : item.src),
  railWidth: 156,
  minColumn: 156,
};
