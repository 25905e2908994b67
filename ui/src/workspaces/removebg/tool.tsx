// The background-removal tool as the shared batch machinery sees it: its commands, texts,
// requests and results, and how its items are drawn on cards and in the list.
import { assetUrl, cancelRemoveBg, listConvertibleImages, onRemoveBgProgress, probeImages, removeBgImages } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, formatDimensions, formatElapsed } from "../../lib/format";
import { Tip } from "../../components/Tip";
import { columns, phaseReports, toolTexts, useBatchWorkspace, viewTexts, type BatchTool, type BatchView } from "../shared/batch";
import { FormatBadge } from "../shared/controls";
import { sourceAndOutputFiles, type MenuFile } from "../shared/ItemMenu";
import {
  DEFAULT_SUFFIX,
  EXTENSIONS,
  MODEL_ID,
  applyResult,
  removeBgItemOf,
  requestFor,
  type RemoveBgItem,
  type RemoveBgOutcome,
  type RemoveBgRequest,
} from "./state";

interface RemoveBgParams {
  modelId: string;
}

export const REMOVE_BG_TOOL: BatchTool<RemoveBgItem, RemoveBgOutcome, RemoveBgRequest, RemoveBgParams> = {
  texts: toolTexts({
    label: "tool.remove-bg.label",
    added: "removeBg.toast.added",
    emptyFolder: "removeBg.toast.emptyFolder",
    desktopOnly: "removeBg.error.desktop",
    itemFailed: "removeBg.error.failed",
    toastFailed: "removeBg.toast.failed",
    toastDone: "removeBg.toast.done",
  }),
  extensions: EXTENSIONS,
  browserAccept: "image/jpeg,image/png,image/webp,image/heic,image/heif,image/tiff",
  defaults: { modelId: MODEL_ID },
  defaultOutput: { saveMode: "original", suffixEnabled: false, suffix: DEFAULT_SUFFIX },
  itemOf: (source, t) => removeBgItemOf(source, t("removeBg.error.unsupported")),
  readPaths: async (paths, t) =>
    (await probeImages([...paths])).map((probe) =>
      removeBgItemOf({ ...probe, src: assetUrl(probe.path) }, t("removeBg.error.unsupported"), probe.error ?? null),
    ),
  listFolder: (dir) => listConvertibleImages(dir),
  request: (item, params, output) => requestFor(item, output, params.modelId),
  applyResult: (item, result, t) => applyResult(item, result, t("removeBg.error.failed")),
  send: (requests) => removeBgImages(requests),
  subscribe: phaseReports<RemoveBgOutcome>(onRemoveBgProgress),
  phased: true,
  cancel: cancelRemoveBg,
  cancelCommand: "cancel_remove_bg",
  matchBy: "index",
  closing: (counts) =>
    counts.cancelled > 0
      ? counts.done > 0
        ? { kind: "info", key: "removeBg.toast.cancelledPartial", count: counts.done }
        : { kind: "info", key: "removeBg.toast.cancelled", count: 0 }
      : counts.failed > 0
        ? { kind: "error", key: "removeBg.toast.failed", count: counts.failed }
        : { kind: "success", key: "removeBg.toast.done", count: counts.done },
};

export const useRemoveBg = (t: TranslateFn) => useBatchWorkspace(REMOVE_BG_TOOL, t);
export type RemoveBgModel = ReturnType<typeof useRemoveBg>;

export const removeBgMenuFiles = (item: RemoveBgItem, t: TranslateFn): MenuFile[] =>
  sourceAndOutputFiles(item, t, "removeBg.menu.revealResult", "removeBg.menu.copyResult");

const done = (item: RemoveBgItem) => item.status === "done" && item.bytesOut !== null;

function RemoveBgSizeLine({ item, t }: { item: RemoveBgItem; t: TranslateFn }) {
  if (done(item)) {
    const time = item.elapsedMs !== null ? formatElapsed(item.elapsedMs) : "PNG";
    return (
      <span className="size-line is-done" data-testid="size-line">
        {formatBytes(item.bytesOut!)} · {time}
      </span>
    );
  }
  if (item.status === "running")
    return (
      <span className="size-line is-running" data-testid="size-line">
        {t("removeBg.status.running")}
      </span>
    );
  if (item.status === "error") {
    return (
      <Tip lazy label={item.error ?? ""}>
        <span className="size-line is-error" data-testid="size-line">
          {t("removeBg.status.error")}
        </span>
      </Tip>
    );
  }
  const size = item.width > 0 && item.height > 0 ? formatDimensions(item.width, item.height) : formatBytes(item.sizeBytes);
  return (
    <span className="size-line" data-testid="size-line">
      {size}
    </span>
  );
}

export const REMOVE_BG_VIEW: BatchView<RemoveBgItem> = {
  texts: viewTexts({
    done: "removeBg.status.done",
  }),
  SizeLine: RemoveBgSizeLine,
  CardMeta: ({ item }) => (
    <>
      <span>{done(item) ? `${formatBytes(item.sizeBytes)} → ${formatBytes(item.bytesOut!)}` : formatBytes(item.sizeBytes)}</span>
      <FormatBadge format={done(item) ? "png" : item.format} />
    </>
  ),
  columns: [
    columns.dims("compress.col.dims"),
    columns.format("compress.col.format"),
    columns.original("compress.col.original"),
    {
      id: "output",
      header: "removeBg.col.output",
      width: "1.1fr",
      mono: true,
      cell: (item, t) =>
        item.status === "error" ? (
          <span className="is-error">{t("removeBg.status.error")}</span>
        ) : done(item) ? (
          formatBytes(item.bytesOut!)
        ) : item.status === "running" ? (
          t("removeBg.status.running")
        ) : (
          "—"
        ),
    },
    columns.time("compress.col.elapsed"),
  ],
  menuFiles: removeBgMenuFiles,
  thumbSrc: (item) => (done(item) && item.outputSrc ? item.outputSrc : item.src),
  cardClass: (item) => (done(item) && item.outputSrc ? "has-cutout" : undefined), // the cutout on a checkerboard
  railWidth: 156,
  minColumn: 156,
};
