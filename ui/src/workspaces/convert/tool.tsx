// The convert tool as the shared batch machinery sees it: its commands, texts, intake through the
// probe, request and result, and how its items are drawn on cards and in the list.
import { ArrowRight } from "lucide-react";
import { createContext, useContext } from "react";
import { Tip } from "../../components/Tip";
import { cancelConvert, convertImages, errorText, listConvertibleImages, onConvertProgress, probeImages } from "../../commands";
import type { ConvertOutcome, ConvertRequest } from "../../commands/types";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, formatDimensions, formatElapsed, sizeChangeLabel } from "../../lib/format";
import { notify } from "../../shell/toast";
import { columns, toolTexts, useBatchWorkspace, viewTexts, type BatchTool, type BatchView } from "../shared/batch";
import { FormatBadge } from "../shared/controls";
import { formatLabel, type OutputFormat } from "../shared/formats";
import type { ItemSource } from "../shared/items";
import { sourceAndOutputFiles, type MenuFile } from "../shared/ItemMenu";
import { WarningMark } from "../shared/WarningMark";
import {
  BROWSER_ACCEPT,
  CLEARED,
  CONVERT_EXTENSIONS,
  DEFAULT_OUTPUT,
  DEFAULT_PARAMS,
  applyResult,
  candidates,
  closing,
  convertItemOf,
  prepare,
  requestFor,
  started,
  warningsText,
  type ConvertItem,
  type ConvertParams,
} from "./state";

const unsupported = (t: TranslateFn) => t("convert.error.unsupported");

// Every picked or dropped path goes to the probe in one call.
export async function probePaths(
  paths: readonly string[],
  t: TranslateFn,
  unsupportedKey = "convert.error.unsupported",
): Promise<ConvertItem[]> {
  try {
    const probes = await probeImages([...paths]);
    return probes.map((probe) => convertItemOf(probe, t(unsupportedKey)));
  } catch (error) {
    notify.error(t("toast.openFailed"), { description: errorText(error) });
    return [];
  }
}

export const CONVERT_TOOL: BatchTool<ConvertItem, ConvertOutcome, ConvertRequest, ConvertParams> = {
  texts: toolTexts({
    label: "tool.convert.label",
    added: "convert.toast.added",
    emptyFolder: "convert.toast.emptyFolder",
    desktopOnly: "convert.error.desktop",
    itemFailed: "convert.error.failed",
    toastFailed: "convert.toast.failed",
    toastDone: "convert.toast.done",
    allAside: "convert.toast.allSkipped",
  }),
  extensions: CONVERT_EXTENSIONS,
  browserAccept: BROWSER_ACCEPT,
  defaults: DEFAULT_PARAMS,
  defaultOutput: DEFAULT_OUTPUT,
  namedBy: ["format", "skipSame"],
  cleared: CLEARED,
  itemOf: (source: ItemSource, t) => convertItemOf(source, unsupported(t)),
  readPaths: (paths, t) => probePaths(paths, t),
  listFolder: listConvertibleImages,
  request: requestFor,
  applyResult: (item, result, t) => applyResult(item, result, t("convert.error.failed")),
  send: convertImages,
  subscribe: onConvertProgress,
  cancel: cancelConvert,
  cancelCommand: "cancel_convert",
  matchBy: "index",
  candidates,
  prepare: (list, params) => prepare(list, params),
  started,
  // No suffix is ever required: the tool adds its own where a name would be the source's.
  problem: (output) => (output.saveMode === "custom" && !output.outputDir ? "noFolder" : null),
  closing,
};

export const useConvert = (t: TranslateFn) => useBatchWorkspace(CONVERT_TOOL, t);
export type ConvertModel = ReturnType<typeof useConvert>;

// The target the cards show before a run, given by the workspace.
export const ConvertTarget = createContext<OutputFormat>(DEFAULT_PARAMS.format);

function FormatChange({ item }: { item: ConvertItem }) {
  const target = useContext(ConvertTarget);
  return (
    <span className="format-change" data-testid="format-change">
      <FormatBadge format={item.format} />
      <ArrowRight size={11} />
      <FormatBadge format={item.outputFormat ?? target} />
    </span>
  );
}

function SizeLine({ item, t }: { item: ConvertItem; t: TranslateFn }) {
  if (item.status === "done" && item.bytesOut !== null) {
    return (
      <span className="size-line is-done" data-testid="size-line">
        <span className="size-line-sizes">
          {formatBytes(item.sizeBytes)} → {formatBytes(item.bytesOut)}
        </span>{" "}
        <span className="size-delta">{sizeChangeLabel(item.sizeBytes, item.bytesOut).label}</span>
      </span>
    );
  }
  if (item.status === "skipped") {
    return (
      <Tip lazy label={t("convert.skippedHint")}>
        <span className="size-line is-skipped" data-testid="size-line">
          {formatBytes(item.sizeBytes)} · {t("convert.status.skipped")}
        </span>
      </Tip>
    );
  }
  if (item.status === "running")
    return (
      <span className="size-line is-running" data-testid="size-line">
        {t("convert.status.running")}
      </span>
    );
  if (item.status === "error") {
    return (
      <Tip lazy label={item.error ?? ""}>
        <span className="size-line is-error" data-testid="size-line">
          {t("convert.status.error")}
        </span>
      </Tip>
    );
  }
  return (
    <span className="size-line" data-testid="size-line">
      {formatBytes(item.sizeBytes)}
    </span>
  );
}

function outputCell(item: ConvertItem, t: TranslateFn) {
  if (item.status === "skipped")
    return (
      <Tip lazy label={t("convert.skippedHint")}>
        <span>{t("convert.status.skipped")}</span>
      </Tip>
    );
  if (item.status === "error")
    return (
      <Tip lazy label={item.error ?? ""}>
        <span className="is-error">{t("convert.status.error")}</span>
      </Tip>
    );
  return item.status === "done" && item.bytesOut !== null ? formatBytes(item.bytesOut) : "—";
}

export const convertMenuFiles = (item: ConvertItem, t: TranslateFn): MenuFile[] =>
  sourceAndOutputFiles(item, t, "convert.menu.revealConverted", "convert.menu.copyConverted");

const done = (item: ConvertItem) => item.status === "done" && item.bytesOut !== null;

export const CONVERT_VIEW: BatchView<ConvertItem> = {
  texts: viewTexts({
    done: "convert.status.done",
    skipped: "convert.skippedHint",
  }),
  SizeLine,
  CardMeta: ({ item }) => (
    <>
      <span title={item.width > 0 && item.height > 0 ? formatDimensions(item.width, item.height) : undefined}>
        {item.width > 0 && item.height > 0 ? formatDimensions(item.width, item.height) : "—"}
      </span>
      <FormatChange item={item} />
    </>
  ),
  nameMark: (item, t) => <WarningMark text={warningsText(item.warnings, t)} />,
  columns: [
    columns.dims("compress.col.dims"),
    { id: "format", header: "compress.col.format", width: "1.2fr", cell: (item) => <FormatChange item={item} /> },
    columns.original("compress.col.original"),
    { id: "converted", header: "convert.col.output", width: "1.1fr", mono: true, cell: outputCell },
    {
      id: "change",
      header: "convert.col.change",
      width: "0.9fr",
      mono: true,
      cell: (item) => (done(item) ? sizeChangeLabel(item.sizeBytes, item.bytesOut!).label : "—"),
    },
    {
      id: "time",
      header: "compress.col.elapsed",
      width: "0.8fr",
      mono: true,
      cell: (item) => (done(item) && item.elapsedMs !== null ? formatElapsed(item.elapsedMs) : item.status === "running" ? "…" : "—"),
    },
  ],
  thumbFallback: (item) => <span className="thumb-fallback">{formatLabel(item.format)}</span>,
  menuFiles: convertMenuFiles,
  thumbSrc: (item) => item.outputSrc ?? item.src,
  minColumn: 156,
};
