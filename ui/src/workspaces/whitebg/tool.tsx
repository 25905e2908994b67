// The white-background tool as the shared batch machinery sees it: its commands, texts,
// requests and results, and how its items are drawn on cards and in the list.
import { Loader2 } from "lucide-react";
import { assetUrl, cancelWhiteBg, desktop, listConvertibleImages, onWhiteBgProgress, probeImages, whiteBgImages } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatDimensions, formatElapsed } from "../../lib/format";
import { Tip } from "../../components/Tip";
import { columns, phaseReports, toolTexts, useBatchWorkspace, viewTexts, type BatchTool, type BatchView } from "../shared/batch";
import { FormatBadge } from "../shared/controls";
import type { MenuFile } from "../shared/ItemMenu";
import {
  DEFAULT_PARAMS,
  DEFAULT_SUFFIX,
  EXTENSIONS,
  MODEL_ID,
  applyResult,
  requestFor,
  whiteBgItemOf,
  type WhiteBgItem,
  type WhiteBgOutcome,
  type WhiteBgParams,
  type WhiteBgRequest,
} from "./state";

export interface WhiteBgToolParams extends WhiteBgParams {
  modelId: string;
}

export const WHITE_BG_TOOL: BatchTool<WhiteBgItem, WhiteBgOutcome, WhiteBgRequest, WhiteBgToolParams> = {
  texts: toolTexts({
    label: "tool.ecommerce.label",
    added: "whiteBg.toast.added",
    emptyFolder: "whiteBg.toast.emptyFolder",
    desktopOnly: "whiteBg.error.desktop",
    itemFailed: "whiteBg.error.failed",
    toastFailed: "whiteBg.toast.failed",
    toastDone: "whiteBg.toast.done",
  }),
  extensions: EXTENSIONS,
  browserAccept: "image/jpeg,image/png,image/webp,image/heic,image/heif,image/tiff",
  defaults: { ...DEFAULT_PARAMS, modelId: MODEL_ID },
  defaultOutput: { saveMode: "original", suffixEnabled: true, suffix: DEFAULT_SUFFIX },
  namedBy: ["format"],
  cleared: { outputWidth: null, outputHeight: null, outputFormat: null, reusedCache: null },
  itemOf: (source, t) => whiteBgItemOf(source, t("whiteBg.error.unsupported")),
  readPaths: async (paths, t) =>
    (await probeImages([...paths])).map((probe) =>
      whiteBgItemOf({ ...probe, src: assetUrl(probe.path) }, t("whiteBg.error.unsupported"), probe.error ?? null),
    ),
  listFolder: (dir) => listConvertibleImages(dir),
  request: (item, params, output) => requestFor(item, params, output, params.modelId),
  applyResult: (item, result, t) => applyResult(item, result, t("whiteBg.error.failed")),
  send: (requests) => whiteBgImages(requests),
  subscribe: phaseReports<WhiteBgOutcome>(onWhiteBgProgress),
  phased: true,
  cancel: cancelWhiteBg,
  cancelCommand: "cancel_white_bg",
  matchBy: "index",
  // Only a folder is needed: the suffix may be empty.
  problem: (output) => (output.saveMode === "custom" && !output.outputDir ? "noFolder" : null),
  // A reset also drops every item's own framing.
  resetItems: (items) => items.map(({ contentRatio: _own, ...item }) => ({ ...item, offsetX: 0, offsetY: 0 })),
  closing: (counts) =>
    counts.cancelled > 0
      ? counts.done > 0
        ? { kind: "info", key: "whiteBg.toast.cancelledPartial", count: counts.done }
        : { kind: "info", key: "whiteBg.toast.cancelled", count: 0 }
      : counts.failed > 0
        ? { kind: "error", key: "whiteBg.toast.failed", count: counts.failed }
        : { kind: "success", key: "whiteBg.toast.done", count: counts.done },
};

export const useWhiteBg = (t: TranslateFn) => useBatchWorkspace(WHITE_BG_TOOL, t);
export type WhiteBgModel = ReturnType<typeof useWhiteBg>;

// Reveal and copy act on the output when there is one, else on the source.
export const whiteBgMenuFiles = (item: WhiteBgItem, t: TranslateFn): MenuFile[] => {
  const path = item.status === "done" && item.outputPath ? item.outputPath : item.path;
  return [{ revealLabel: t("compress.menu.reveal"), copyLabel: t("compress.menu.copyImage"), path: desktop && path ? path : null }];
};

const done = (item: WhiteBgItem) => item.status === "done" && item.bytesOut !== null;
const outputLabel = (item: WhiteBgItem) =>
  item.outputWidth && item.outputHeight
    ? `${formatDimensions(item.outputWidth, item.outputHeight)} · ${(item.outputFormat ?? "jpeg").toUpperCase()}`
    : "—";

function WhiteBgSizeLine({ item, t }: { item: WhiteBgItem; t: TranslateFn }) {
  if (item.prepareStatus === "preparing" && item.status !== "running")
    return (
      <span className="size-line is-running" data-testid="size-line">
        <Loader2 size={12} className="spin" /> {t("whiteBg.status.preparing")}
      </span>
    );
  if (item.status === "running")
    return (
      <span className="size-line is-running" data-testid="size-line">
        {t("whiteBg.status.running")}
      </span>
    );
  const error = item.status === "error" ? item.error : item.prepareStatus === "error" && item.format ? item.prepareError : null;
  if (error !== null || item.status === "error")
    return (
      <Tip lazy label={error ?? ""}>
        <span className="size-line is-error" data-testid="size-line">
          {t("whiteBg.status.error")}
        </span>
      </Tip>
    );
  if (done(item)) {
    const size = item.outputWidth && item.outputHeight ? formatDimensions(item.outputWidth, item.outputHeight) : "";
    return (
      <span className="size-line is-done" data-testid="size-line">
        {size}
        {item.elapsedMs !== null ? ` · ${formatElapsed(item.elapsedMs)}` : ""}
      </span>
    );
  }
  return (
    <span className="size-line" data-testid="size-line">
      {(item.outputFormat ?? "jpg").toUpperCase()}
    </span>
  );
}

export const WHITE_BG_VIEW: BatchView<WhiteBgItem> = {
  texts: viewTexts({ done: "whiteBg.status.done" }),
  SizeLine: WhiteBgSizeLine,
  CardMeta: ({ item }) => (
    <>
      <span title={item.outputPath ?? undefined}>{done(item) ? outputLabel(item) : formatDimensions(item.width, item.height)}</span>
      <FormatBadge format={done(item) ? item.outputFormat : item.format} />
    </>
  ),
  columns: [
    columns.dims("compress.col.dims"),
    columns.format("compress.col.format"),
    columns.original("compress.col.original"),
    {
      id: "output",
      header: "whiteBg.col.output",
      width: "1.3fr",
      mono: true,
      cell: (item, t) =>
        item.status === "error" ? (
          <span className="is-error">{t("whiteBg.status.error")}</span>
        ) : done(item) ? (
          <span title={item.outputPath ?? undefined}>{outputLabel(item)}</span>
        ) : item.status === "running" ? (
          t("whiteBg.status.running")
        ) : (
          "—"
        ),
    },
    columns.time("compress.col.elapsed"),
  ],
  menuFiles: whiteBgMenuFiles,
  thumbSrc: (item) => (done(item) && item.outputSrc ? item.outputSrc : item.src),
  working: (item) => item.status === "running" || item.prepareStatus === "preparing",
  railWidth: 156,
  minColumn: 156,
};
