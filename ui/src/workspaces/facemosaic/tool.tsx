// The face-mosaic tool as the shared batch machinery sees it: its commands, texts, requests and
// results, and how its items are drawn on the rail's cards.
import { cancelFaceMosaic, assetUrl, faceMosaicImages, listConvertibleImages, onFaceMosaicProgress, probeImages } from "../../commands";
import type { ClosingToast } from "../shared/batchRun";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { AlertCircle, Check } from "lucide-react";
import { formatBytes } from "../../lib/format";
import { Spinner } from "../../components/Spinner";
import { toolTexts, useBatchWorkspace, viewTexts, type BatchTool, type BatchView } from "../shared/batch";
import { FormatBadge } from "../shared/controls";
import { sourceAndOutputFiles } from "../shared/ItemMenu";
import { isRunnable } from "../shared/items";
import { DEFAULTS, DEFAULT_SUFFIX, EXTENSIONS, applyResult, hasEdits, mosaicItemOf, regionsOf, requestFor } from "./state";
import type { MosaicItem, MosaicOutcome, MosaicParams, MosaicRequest } from "./state";

export const FACE_MOSAIC_TOOL: BatchTool<MosaicItem, MosaicOutcome, MosaicRequest, MosaicParams> = {
  texts: toolTexts({
    label: "tool.face-mosaic.label",
    added: "faceMosaic.toast.added",
    emptyFolder: "rename.toast.noImages",
    desktopOnly: "stitch.empty.desktopHint",
    itemFailed: "faceMosaic.error.export",
    toastFailed: "faceMosaic.toast.partial",
    toastDone: "faceMosaic.toast.done",
  }),
  extensions: EXTENSIONS,
  browserAccept: "image/jpeg,image/png,image/webp,image/heic,image/heif,image/tiff",
  defaults: DEFAULTS,
  defaultOutput: { saveMode: "original", suffixEnabled: false, suffix: DEFAULT_SUFFIX },
  itemOf: (source, t) => mosaicItemOf(source, t("faceMosaic.error.unsupported")),
  readPaths: async (paths, t) =>
    (await probeImages([...paths])).map((probe) =>
      mosaicItemOf({ ...probe, src: assetUrl(probe.path) }, t("faceMosaic.error.unsupported"), probe.error ?? null),
    ),
  listFolder: (dir) => listConvertibleImages(dir),
  quietIntake: true,
  request: (item, params, output) => requestFor(item, params, output),
  applyResult: (item, result, t) => applyResult(item, result, t("faceMosaic.error.export")),
  send: (requests) => faceMosaicImages(requests),
  subscribe: (handler) => onFaceMosaicProgress(handler),
  cancel: cancelFaceMosaic,
  cancelCommand: "cancel_face_mosaic",
  matchBy: "input",
  // Every export writes every image: the button counts them all, done ones included.
  candidates: (items) => items.filter(isRunnable),
  resetClearsFolder: true,
  closing: (counts): ClosingToast => {
    // The whole command failed: its own text, and the items it left are back to idle.
    if (counts.commandError !== undefined) return { kind: "error", key: "faceMosaic.error.export", count: 0, text: counts.commandError };
    const total = counts.done + counts.failed + counts.cancelled;
    if (counts.cancelled > 0)
      return { kind: "info", key: "faceMosaic.toast.cancelled", count: counts.done, values: { done: counts.done, total } };
    if (counts.failed > 0)
      return { kind: "error", key: "faceMosaic.toast.partial", count: counts.failed, values: { ok: counts.done, failed: counts.failed } };
    return { kind: "success", key: "faceMosaic.toast.done", count: counts.done };
  },
};

export const useFaceMosaic = (t: TranslateFn) => useBatchWorkspace(FACE_MOSAIC_TOOL, t);
export type FaceMosaicModel = ReturnType<typeof useFaceMosaic>;

const exported = (item: MosaicItem) => item.status === "done" && item.bytesOut !== null;

// The chip: a spinner while detecting, an error mark when detection or export failed, a check
// once exported; then the count of faces to mask once detected, the search while it runs, else a dash.
function FacesChip({ item, minConfidence, t }: { item: MosaicItem; minConfidence: number; t: TranslateFn }) {
  const failure = item.detectStatus === "error" ? (item.detectError ?? t("faceMosaic.status.detectFailed")) : item.error;
  const mark =
    item.detectStatus === "detecting" ? (
      <Spinner size={11} />
    ) : failure && (item.detectStatus === "error" || item.status === "error") ? (
      <span className="mosaic-chip-mark is-error" title={failure} aria-label={failure} role="img" data-testid="chip-error">
        <AlertCircle size={11} />
      </span>
    ) : exported(item) ? (
      <span className="mosaic-chip-mark is-done" aria-hidden="true">
        <Check size={11} />
      </span>
    ) : null;
  const text =
    item.detectStatus === "detecting"
      ? t("faceMosaic.status.detecting")
      : item.detectStatus === "done"
        ? t("faceMosaic.facesBadge", { count: regionsOf(item, minConfidence).filter((r) => r.enabled).length })
        : "—";
  return (
    <span className="mosaic-chip" data-testid="faces-chip" data-status={item.detectStatus}>
      {mark}
      {text}
    </span>
  );
}

// The file's size (and the output's once exported) with its format.
function MosaicMeta({ item }: { item: MosaicItem }) {
  return (
    <>
      <span>{exported(item) ? `${formatBytes(item.sizeBytes)} → ${formatBytes(item.bytesOut!)}` : formatBytes(item.sizeBytes)}</span>
      <FormatBadge format={item.format} />
    </>
  );
}

export const faceMosaicView = (minConfidence: number): BatchView<MosaicItem> => ({
  texts: viewTexts({ done: "faceMosaic.status.done", copiedImage: "faceMosaic.toast.copied" }),
  // The rail's cards carry the size and format too: this screen has no grid.
  SizeLine: ({ item, t }) => (
    <>
      <span className="item-card-meta" data-testid="card-meta">
        <MosaicMeta item={item} />
      </span>
      <span className="size-line" data-testid="size-line">
        <FacesChip item={item} minConfidence={minConfidence} t={t} />
        {hasEdits(item.edits) && <span className="badge">{t("faceMosaic.badge.modified")}</span>}
      </span>
    </>
  ),
  CardMeta: MosaicMeta,
  columns: [],
  menuFiles: (item, t) => sourceAndOutputFiles(item, t, "crop.menu.revealOutput", "crop.menu.copyOutput"),
  thumbSrc: (item) => item.src,
  railWidth: 148,
  minColumn: 148,
});
