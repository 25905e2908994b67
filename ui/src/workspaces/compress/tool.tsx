// The compress tool as the shared batch machinery sees it: its commands, texts, request and
// result, and how its items are drawn on cards and in the list.
import type { CompressOutcome, CompressRequest } from "../../commands/types";
import { cancelCompress, compressImages, onCompressProgress } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { columns, SizeLine, toolTexts, useBatchWorkspace, viewTexts, type BatchTool, type BatchView } from "../shared/batch";
import { sourceAndOutputFiles, type MenuFile } from "../shared/ItemMenu";
import { applyFileResult } from "../shared/items";
import {
  COMPRESS_EXTENSIONS,
  DEFAULT_OUTPUT,
  DEFAULT_QUALITY,
  compressItemOf,
  elapsedCellText,
  requestFor,
  type CompressItem,
  type CompressParams,
} from "./state";

export const COMPRESS_TOOL: BatchTool<CompressItem, CompressOutcome, CompressRequest, CompressParams> = {
  texts: toolTexts({
    label: "tool.compress.label",
    added: "compress.toast.added",
    emptyFolder: "compress.toast.emptyFolder",
    desktopOnly: "compress.error.desktop",
    itemFailed: "compress.error.failed",
    toastFailed: "compress.toast.failed",
    toastDone: "compress.toast.done",
  }),
  extensions: COMPRESS_EXTENSIONS,
  browserAccept: "image/jpeg,image/png,image/webp,image/gif",
  defaults: { quality: DEFAULT_QUALITY },
  defaultOutput: DEFAULT_OUTPUT,
  itemOf: (source, t) => compressItemOf(source, t("compress.error.unsupported")),
  request: (item, params, output) => requestFor(item, output, params.quality),
  applyResult: (item, result, t) => applyFileResult(item, result, t("compress.error.failed")),
  send: compressImages,
  subscribe: onCompressProgress,
  cancel: cancelCompress,
  cancelCommand: "cancel_compress",
  matchBy: "input",
};

export const useCompress = (t: TranslateFn) => useBatchWorkspace(COMPRESS_TOOL, t);
export type CompressModel = ReturnType<typeof useCompress>;

// The source and, once done, the output of an item.
export const compressMenuFiles = (item: CompressItem, t: TranslateFn): MenuFile[] =>
  sourceAndOutputFiles(item, t, "compress.menu.revealCompressed", "compress.menu.copyCompressed");

export const COMPRESS_VIEW: BatchView<CompressItem> = {
  texts: viewTexts(),
  SizeLine: ({ item, t }) => <SizeLine item={item} t={t} runningText="compress.status.running" errorText="compress.status.error" />,
  columns: [
    columns.dims("compress.col.dims"),
    columns.format("compress.col.format"),
    columns.original("compress.col.original"),
    columns.output("compressed", "compress.col.compressed", "compress.status.error"),
    columns.saved("compress.col.saved"),
    { id: "time", header: "compress.col.elapsed", width: "0.8fr", mono: true, cell: elapsedCellText },
  ],
  menuFiles: compressMenuFiles,
};
