// The watermark tool as the shared batch machinery sees it: its commands, texts, request and
// result, and how its items are drawn on cards and in the list.
import { cancelWatermark, onWatermarkProgress, probeImages, watermarkImages } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatDimensions } from "../../lib/format";
import { FormatBadge } from "../shared/controls";
import { columns, SizeLine, toolTexts, useBatchWorkspace, viewTexts, type BatchTool, type BatchView } from "../shared/batch";
import { sourceFormatOf } from "../shared/formats";
import { makeItem, type ItemSource } from "../shared/items";
import { sourceAndOutputFiles, type MenuFile } from "../shared/ItemMenu";
import { listConvertibleImages } from "../../commands";
import { ThumbPreview } from "./InspectDialog";
import {
  DEFAULT_PARAMS,
  DEFAULT_SUFFIX,
  WATERMARK_EXTENSIONS,
  applyResult,
  requestFor,
  type WatermarkItem,
  type WatermarkOutcome,
  type WatermarkParams,
  type WatermarkRequest,
} from "./state";

function watermarkItemOf(source: ItemSource, t: TranslateFn): WatermarkItem {
  const format = sourceFormatOf(source.path || source.name);
  return { ...makeItem(source, format, format ? null : t("watermark.error.unsupported")), outputFormat: null };
}

export const WATERMARK_TOOL: BatchTool<WatermarkItem, WatermarkOutcome, WatermarkRequest, WatermarkParams> = {
  texts: toolTexts({
    label: "tool.watermark.label",
    added: "watermark.toast.added",
    emptyFolder: "watermark.toast.emptyFolder",
    desktopOnly: "watermark.error.desktop",
    itemFailed: "watermark.error.failed",
    toastFailed: "watermark.toast.failed",
    toastDone: "watermark.toast.done",
  }),
  extensions: WATERMARK_EXTENSIONS,
  browserAccept: "image/jpeg,image/png,image/webp,image/heic,image/heif,image/tiff,.heic,.heif,.tif,.tiff",
  defaults: DEFAULT_PARAMS,
  defaultOutput: { saveMode: "original", suffixEnabled: false, suffix: DEFAULT_SUFFIX },
  namedBy: ["outputFormat"],
  cleared: { outputFormat: null },
  itemOf: watermarkItemOf,
  // The back end's probe reads sizes of every format, HEIC and TIFF included.
  readPaths: async (paths, t) => (await probeImages([...paths])).map((probe) => watermarkItemOf(probe, t)),
  listFolder: listConvertibleImages,
  request: requestFor,
  applyResult: (item, result, t) => applyResult(item, result, t("watermark.error.failed")),
  send: (requests) => watermarkImages(requests),
  subscribe: (handler) => onWatermarkProgress(handler),
  cancel: cancelWatermark,
  cancelCommand: "cancel_watermark",
  matchBy: "index",
};

export const useWatermark = (t: TranslateFn) => useBatchWorkspace(WATERMARK_TOOL, t);
export type WatermarkModel = ReturnType<typeof useWatermark>;

const menuFiles = (item: WatermarkItem, t: TranslateFn): MenuFile[] =>
  sourceAndOutputFiles(item, t, "watermark.menu.revealWatermarked", "watermark.menu.copyWatermarked");

export function FormatBadges({ item }: { item: WatermarkItem }) {
  const out = item.outputFormat;
  return (
    <span className="format-badges">
      <FormatBadge format={item.format} />
      {out && out !== item.format && (
        <>
          {" → "}
          <FormatBadge format={out} />
        </>
      )}
    </span>
  );
}

export const WATERMARK_VIEW: BatchView<WatermarkItem> = {
  texts: viewTexts(),
  minColumn: 204, // room for the live preview's 4:3 stage
  SizeLine: ({ item, t }) => <SizeLine item={item} t={t} runningText="watermark.status.running" errorText="compress.status.error" />,
  CardMeta: ({ item }) => (
    <>
      <span>{item.width > 0 && item.height > 0 ? formatDimensions(item.width, item.height) : "—"}</span>
      <FormatBadges item={item} />
    </>
  ),
  columns: [
    columns.dims("compress.col.dims"),
    { id: "format", header: "compress.col.format", width: "1.1fr", cell: (item) => <FormatBadges item={item} /> },
    columns.original("compress.col.original"),
    columns.output("watermarked", "watermark.col.output", "compress.status.error"),
    columns.time("compress.col.elapsed"),
  ],
  menuFiles,
  thumbSrc: (item) => (item.status === "done" && item.outputSrc ? item.outputSrc : item.src),
  // Grid cards and list rows preview the mark live until their output is written and open the
  // inspect dialog; rail cards stay plain.
  thumbOverlay: (item, variant) => (variant === "rail" ? null : <ThumbPreview item={item} variant={variant} />),
};
