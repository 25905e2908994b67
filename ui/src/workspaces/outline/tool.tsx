// The outline tool as the shared batch machinery sees it: its commands, texts, requests and
// results, and how its items are drawn on cards and in the list.
import { createContext, useContext } from "react";
import { assetUrl, cancelOutline, listConvertibleImages, onOutlineProgress, outlineImages, probeImages } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, formatDimensions, formatElapsed } from "../../lib/format";
import { columns, phaseReports, toolTexts, useBatchWorkspace, viewTexts, type BatchTool, type BatchView } from "../shared/batch";
import type { ClosingToast } from "../shared/batchRun";
import { FormatBadge } from "../shared/controls";
import { sourceAndOutputFiles, type MenuFile } from "../shared/ItemMenu";
import { isRunnable } from "../shared/items";
import { DEFAULT_CONFIG, type OutlineConfig } from "./config";
import { outputRect } from "./geometry";
import {
  DEFAULT_SUFFIX,
  EXTENSIONS,
  MODEL_ID,
  applyResult,
  outlineItemOf,
  requestFor,
  type OutlineItem,
  type OutlineOutcome,
  type OutlineParams,
  type OutlineRequest,
} from "./state";

export const OUTLINE_TOOL: BatchTool<OutlineItem, OutlineOutcome, OutlineRequest, OutlineParams> = {
  texts: toolTexts({
    label: "tool.outline.label",
    added: "outline.toast.added",
    emptyFolder: "outline.toast.emptyFolder",
    desktopOnly: "outline.error.desktop",
    itemFailed: "outline.status.error",
    toastFailed: "outline.toast.failed",
    toastDone: "outline.toast.exported",
  }),
  extensions: EXTENSIONS,
  browserAccept: "image/*",
  defaults: { config: DEFAULT_CONFIG, format: "png", quality: 92, modelId: MODEL_ID },
  defaultOutput: { saveMode: "original", suffixEnabled: true, suffix: DEFAULT_SUFFIX },
  resetKeepsSaveMode: true,
  resetSilently: true,
  // Only a change of the drawing makes finished stickers stale; how they are saved does not.
  keptBy: ["format", "quality"],
  outputKeepsResults: true,
  cleared: { outputWidth: null, outputHeight: null, outputFormat: null, reusedCache: null },
  itemOf: (source, t) => outlineItemOf(source, t("outline.error.unsupported")),
  readPaths: async (paths, t) =>
    (await probeImages([...paths]))
      .filter((probe) => probe.format)
      .map((probe) => outlineItemOf({ ...probe, src: assetUrl(probe.path) }, t("outline.error.unsupported"))),
  listFolder: (dir) => listConvertibleImages(dir),
  request: (item, params, output) => requestFor(item, params, output),
  applyResult: (item, result, t) => applyResult(item, result, t("outline.status.error")),
  send: (requests) => outlineImages(requests) as never,
  subscribe: phaseReports<OutlineOutcome>(onOutlineProgress),
  phased: true,
  // Every export writes every listed image, in list order, as the button counts them: done ones
  // and those kept through a format change included; each waits as pending for its turn.
  candidates: (items) => items.filter(isRunnable),
  waiting: (item) => ({ ...item, status: "pending", error: null }),
  cancel: cancelOutline,
  cancelCommand: "cancel_outline",
  matchBy: "index",
  closing: (counts): ClosingToast =>
    counts.cancelled > 0
      ? {
          kind: "info",
          key: "outline.toast.cancelled",
          count: counts.done,
          values: { done: counts.done, total: counts.done + counts.failed + counts.cancelled },
        }
      : counts.failed > 0
        ? { kind: "warning", key: "outline.toast.partial", count: counts.failed, values: { done: counts.done, failed: counts.failed } }
        : { kind: "success", key: "outline.toast.exported", count: counts.done },
};

export const useOutline = (t: TranslateFn) => useBatchWorkspace(OUTLINE_TOOL, t);
export type OutlineModel = ReturnType<typeof useOutline>;

export const outlineMenuFiles = (item: OutlineItem, t: TranslateFn): MenuFile[] =>
  sourceAndOutputFiles(item, t, "crop.menu.revealOutput", "crop.menu.copyOutput");

const done = (item: OutlineItem) => item.status === "done" && item.bytesOut !== null;

/** The size shown for an item: the export's, else the sticker's frame, else the source's. */
export function outputSize(item: OutlineItem, config: OutlineConfig): [number, number] {
  if (done(item) && item.outputWidth !== null && item.outputHeight !== null) return [item.outputWidth, item.outputHeight];
  if (item.prepared) {
    const rect = outputRect(config, item.prepared);
    return [rect.width, rect.height];
  }
  return [item.width, item.height];
}

// The configuration the cards and rows size their stickers by (the view itself is given once).
export const OutlineConfigContext = createContext<OutlineConfig>(DEFAULT_CONFIG);

/** The source's pixel size and the sticker's, joined by an arrow. */
function usePixelSizes(item: OutlineItem): string {
  const config = useContext(OutlineConfigContext);
  if (!(item.width > 0 && item.height > 0)) return "—";
  const [width, height] = outputSize(item, config);
  return `${formatDimensions(item.width, item.height)} → ${formatDimensions(width, height)}`;
}
function PixelSizes({ item }: { item: OutlineItem }) {
  return <>{usePixelSizes(item)}</>;
}

function OutlineSizeLine({ item, t }: { item: OutlineItem; t: TranslateFn }) {
  const pixels = usePixelSizes(item);
  const text =
    item.status === "running"
      ? t("outline.status.running")
      : item.status === "error"
        ? (item.error ?? t("outline.status.error"))
        : item.prepareStatus === "preparing"
          ? t("outline.status.preparing")
          : item.width > 0
            ? `${pixels}${done(item) && item.elapsedMs !== null ? ` · ${formatElapsed(item.elapsedMs)}` : ""}`
            : formatBytes(item.sizeBytes);
  return (
    <span className={`size-line${item.status === "error" ? " is-error" : ""}`} data-testid="size-line" title={text}>
      {text}
    </span>
  );
}

export const OUTLINE_VIEW: BatchView<OutlineItem> = {
  texts: viewTexts({ done: "outline.status.done", copiedImage: "outline.toast.copied" }),
  SizeLine: OutlineSizeLine,
  CardMeta: ({ item }) => (
    <>
      <span>{done(item) ? `${formatBytes(item.sizeBytes)} → ${formatBytes(item.bytesOut!)}` : formatBytes(item.sizeBytes)}</span>
      <FormatBadge format={done(item) ? item.outputFormat : item.format} />
    </>
  ),
  columns: [
    { id: "dims", header: "compress.col.dims", width: "1.6fr", mono: true, cell: (item) => <PixelSizes item={item} /> },
    columns.format("compress.col.format"),
    columns.original("compress.col.original"),
    {
      id: "output",
      header: "removeBg.col.output",
      width: "1.1fr",
      mono: true,
      cell: (item, t) =>
        item.status === "error" ? (
          <span className="is-error">{item.error ?? t("outline.status.error")}</span>
        ) : done(item) ? (
          formatBytes(item.bytesOut!)
        ) : item.status === "running" ? (
          t("outline.status.running")
        ) : (
          "—"
        ),
    },
    columns.time("compress.col.elapsed"),
  ],
  menuFiles: outlineMenuFiles,
  working: (item) => item.status === "running" || item.prepareStatus === "preparing",
  spinnerTitle: (item, t) =>
    item.status === "running"
      ? t("outline.status.running")
      : item.prepareStatus === "preparing" && item.status !== "error" && item.status !== "done"
        ? t("outline.status.preparing")
        : undefined,
  thumbSrc: (item) => (done(item) && item.outputSrc ? item.outputSrc : item.src),
  cardClass: (item) => (done(item) && item.outputSrc ? "has-cutout" : undefined),
  railWidth: 156,
  minColumn: 156,
};
