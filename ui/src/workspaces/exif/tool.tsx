// The metadata tool as the shared batch machinery sees it: files are inspected as they come in,
// the cleanable ones are sent to the clean batch, and each clean's report lands on its item.
import type { AnswerOf, BatchItem, BatchRequestOf } from "../../commands/types";
import { Tip } from "../../components/Tip";
import { cancelExifClean, desktop, exifCleanImages, listConvertibleImages, onExifCleanProgress } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { baseName } from "../../lib/paths";
import { formatBytes } from "../../lib/format";
import { columns, toolTexts, useBatchWorkspace, viewTexts, type BatchTool, type BatchView } from "../shared/batch";
import type { ItemSource } from "../shared/items";
import { sourceAndOutputFiles, type MenuFile } from "../shared/ItemMenu";
import { outputProblem } from "../shared/naming";
import {
  DEFAULT_OUTPUT,
  DEFAULT_PARAMS,
  EXIF_EXTENSIONS,
  applyResult,
  exifClosing,
  exifItemOf,
  inspectingItemOf,
  isCleanable,
  requestFor,
  type ExifItem,
  type ExifOutcome,
  type ExifParams,
} from "./state";
import { RiskBadges } from "./RiskBadges";

const sourceOf = (path: string): ItemSource => ({ path, name: baseName(path), sizeBytes: 0, width: 0, height: 0 });

// A clean report leaves out the outcome or the error it does not have; the batch screen reads
// both, null when absent.
const asBatchItem = (item: AnswerOf<"exif_clean_images">[number]): BatchItem<ExifOutcome> => ({
  index: item.index,
  input: item.input,
  outcome: item.outcome ?? null,
  error: item.error ?? null,
  cancelled: item.cancelled,
});

export const EXIF_TOOL: BatchTool<ExifItem, ExifOutcome, BatchRequestOf<"exif_clean_images">, ExifParams> = {
  texts: toolTexts({
    label: "tool.exif.label",
    added: "exif.toast.added",
    emptyFolder: "convert.toast.emptyFolder",
    desktopOnly: "exif.desktopOnly",
    itemFailed: "exif.error.cleanItem",
    toastFailed: "exif.toast.partial",
    toastDone: "exif.toast.done",
  }),
  extensions: EXIF_EXTENSIONS,
  browserAccept: "image/jpeg,image/png,image/webp,image/heic,image/heif,image/tiff",
  defaults: DEFAULT_PARAMS,
  defaultOutput: DEFAULT_OUTPUT,
  cleared: { outcome: null, cleanedReport: null, cleanedReportLoading: false },
  resetClearsFolder: true,
  addedOnlyWhenNew: true,
  // On the desktop items come in at once and are inspected in the background.
  itemOf: (source, t) => (desktop && source.path ? inspectingItemOf(source) : exifItemOf(source, t("exif.error.inspectFailed"))),
  readPaths: async (paths, t) => paths.map((path) => EXIF_TOOL.itemOf(sourceOf(path), t)),
  listFolder: listConvertibleImages,
  keepsOnChange: (item) => item.status === "inspecting" || (item.status === "error" && item.report === null),
  candidates: (items) => items.filter((item) => item.report !== null && item.status !== "error"),
  prepare: (candidates, params) => ({ run: candidates.filter((item) => isCleanable(item, params.mode)), aside: [] }),
  problem: (output, params) => (params.saveTarget === "overwrite" ? null : outputProblem(output)),
  started: (item) => ({ ...item, status: "running", error: null }),
  request: requestFor,
  applyResult: (item, result, t) => applyResult(item, result, t("exif.error.cleanItem")),
  send: async (requests) => (await exifCleanImages(requests)).map(asBatchItem),
  subscribe: (handler) => onExifCleanProgress((report) => handler(asBatchItem(report))),
  cancel: cancelExifClean,
  cancelCommand: "cancel_exif_clean",
  matchBy: "input",
  closing: (counts, _aside, _params, outcomes) => exifClosing(counts, outcomes, formatBytes),
};

export const useExif = (t: TranslateFn) => useBatchWorkspace(EXIF_TOOL, t);
export type ExifModel = ReturnType<typeof useExif>;

export const exifMenuFiles = (item: ExifItem, t: TranslateFn): MenuFile[] =>
  sourceAndOutputFiles(item, t, "exif.context.revealCleaned", "exif.context.copyCleaned");

// One status text per item, then its risk badges.
export function ExifStatusLine({ item, t }: { item: ExifItem; t: TranslateFn }) {
  const report = item.status === "done" ? (item.cleanedReport ?? null) : item.report;
  const text =
    item.status === "inspecting"
      ? t("exif.status.inspecting")
      : item.status === "running"
        ? t("exif.status.cleaning")
        : item.status === "done"
          ? item.outcome?.metadataRemovedBytes
            ? `-${formatBytes(item.outcome.metadataRemovedBytes)}`
            : t("exif.status.cleaned")
          : item.status === "skipped"
            ? t("exif.status.skipped")
            : item.status === "error"
              ? t("exif.status.error")
              : item.report && !item.report.hasRemovableAll
                ? t("exif.status.clean")
                : item.report
                  ? formatBytes(item.report.metadataBytes)
                  : "";
  const line = (
    <span className="size-line exif-status-line" data-testid="size-line" data-status={item.status}>
      <span className="size-line-sizes">{text}</span>
      {report && <RiskBadges flags={report.riskFlags} t={t} limit={3} />}
    </span>
  );
  return item.status === "error" && item.error ? (
    <Tip lazy label={item.error}>
      {line}
    </Tip>
  ) : (
    line
  );
}

export const EXIF_VIEW: BatchView<ExifItem> = {
  texts: viewTexts({
    removeFromList: "exif.context.remove",
    removeTooltip: "exif.context.remove",
    done: "exif.status.cleaned",
    copiedImage: "exif.toast.copiedImage",
  }),
  SizeLine: ExifStatusLine,
  working: (item) => item.status === "inspecting" || item.status === "running",
  // A cleaned item shows its cleaned file.
  thumbSrc: (item) => (item.status === "done" && item.outputSrc ? item.outputSrc : item.src),
  columns: [columns.dims("compress.col.dims"), columns.format("compress.col.format"), columns.original("compress.col.original")],
  menuFiles: exifMenuFiles,
};
