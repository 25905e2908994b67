// The upscale tool: a list of images, each enlarged 2× or 4× by the super-resolution model tile
// by tile, the running one showing how far it is, compared with its source in the zoomable
// before/after viewer.
import { ImageOff, ImageUpscale, Loader2 } from "lucide-react";
import { useCallback, useMemo, useState } from "react";
import { desktop } from "../../commands";
import { useI18n, type TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, formatDimensions, formatPercent } from "../../lib/format";
import { DownloadModelButton } from "../../models/ToolModelRow";
import { useToolModel } from "../../models/useToolModel";
import type { WorkspaceProps } from "../contract";
import { BatchItemMenu, BatchScreen, ModelBatchSummary, screenTexts, summarize } from "../shared/batch";
import { ZoomCompareViewer } from "../shared/ZoomCompareViewer";
import { UpscaleInspector } from "./UpscaleInspector";
import { LAYOUTS, LAYOUT_KEY, TOOL_ID, runPercent, type UpscaleItem } from "./state";
import { ScaleContext, UPSCALE_VIEW, useUpscale } from "./tool";

const TEXTS = screenTexts({
  title: "tool.upscale.label",
  intakeTitle: "upscale.picker.title",
  hint: "upscale.picker.hint",
  formats: "upscale.picker.formats",
  dropFormats: "upscale.dropSupports",
  desktopOnly: "upscale.error.desktop",
});

// The line under the stage while there is no result: the tiles of a running item, its error, or the hint.
export function viewerFoot(item: UpscaleItem, t: TranslateFn): string {
  if (item.status === "running") {
    const percent = formatPercent(Math.round(item.progress ?? 0));
    return item.tileTotal !== null && item.tileTotal > 1
      ? t("upscale.compare.runningTiles", { percent, current: item.tileCurrent ?? 0, total: item.tileTotal })
      : t("upscale.compare.running", { percent });
  }
  if (item.status === "error") return item.error ?? t("upscale.error.failed");
  return t("upscale.compare.pendingHint");
}

function Viewer({ item, t }: { item: UpscaleItem; t: TranslateFn }) {
  const result = item.status === "done" && item.outputSrc ? item.outputSrc : null;
  const dims = item.width > 0 && item.height > 0 ? `${formatDimensions(item.width, item.height)} · ` : "";
  const out =
    result && item.outputWidth !== null && item.outputHeight !== null
      ? `${formatDimensions(item.outputWidth, item.outputHeight)} · ${formatBytes(item.bytesOut ?? 0)} · ${item.outputScale === "4x" ? "4×" : "2×"}`
      : "—";
  const foot =
    item.status === "running" ? (
      <span data-testid="upscale-progress">
        <Loader2 size={14} className="spin" /> {viewerFoot(item, t)}
      </span>
    ) : item.status === "error" ? (
      <span className="is-error">
        <ImageOff size={14} /> {viewerFoot(item, t)}
      </span>
    ) : (
      viewerFoot(item, t)
    );
  return (
    <BatchItemMenu item={item} view={UPSCALE_VIEW} t={t}>
      <ZoomCompareViewer
        itemId={item.id}
        src={item.src}
        resultSrc={result}
        width={item.width}
        height={item.height}
        sourceAlpha
        fill
        t={t}
        foot={foot}
        originalLabel={
          <>
            {t("upscale.compare.original")} {dims}
            {formatBytes(item.sizeBytes)}
          </>
        }
        resultLabel={
          <>
            {t("upscale.compare.upscaled")} {out}
          </>
        }
      />
    </BatchItemMenu>
  );
}

export default function UpscaleWorkspace({ active, onRequestModelDownload }: WorkspaceProps) {
  const { t } = useI18n();
  const base = useUpscale(t);
  const { entry, ready, download, ensureReady } = useToolModel(TOOL_ID, { active, onRequestDownload: onRequestModelDownload });
  const [selectedId, select] = useState<string | null>(null);
  const run = useCallback(async () => {
    if (base.running || !desktop) return;
    if (!(await ensureReady())) {
      download();
      return;
    }
    await base.run();
  }, [base, download, ensureReady]);
  const model = useMemo(() => ({ ...base, run }), [base, run]);
  const summary = useMemo(() => summarize(model.items), [model.items]);
  const selected = model.items.find((item) => item.id === selectedId) ?? model.items[0] ?? null;
  const headerExtra =
    model.items.length === 0 && desktop && !ready ? (
      <DownloadModelButton label={t("models.downloadModel")} onClick={download} />
    ) : undefined;
  return (
    <ScaleContext.Provider value={model.params.scale}>
      <BatchScreen
        toolId={TOOL_ID}
        icon={ImageUpscale}
        active={active}
        t={t}
        model={model}
        view={UPSCALE_VIEW}
        texts={TEXTS}
        layouts={LAYOUTS}
        layoutKey={LAYOUT_KEY}
        Viewer={Viewer}
        selection={{ id: selectedId, select }}
        openInViewer="doubleClick"
        totalBytes={summary.totalBytes}
        headerExtra={headerExtra}
        summary={
          <ModelBatchSummary
            summary={summary}
            items={model.items}
            percent={runPercent(model.items, summary.finished)}
            runningLabel={(item) => `${item.name} (${formatPercent(Math.round(item.progress ?? 0))})`}
          />
        }
        inspector={
          <UpscaleInspector
            model={model}
            t={t}
            entry={entry}
            ready={ready}
            selected={selected}
            onRun={() => void run()}
            onDownload={download}
          />
        }
      />
    </ScaleContext.Provider>
  );
}
