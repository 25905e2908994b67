// The background-removal tool: a list of images, each written as a transparent PNG cut out by the
// background-removal model, compared with its source in the zoomable before/after viewer.
import { ImageOff, Loader2, WandSparkles } from "lucide-react";
import { useCallback, useMemo } from "react";
import { desktop } from "../../commands";
import { useI18n, type TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, formatDimensions } from "../../lib/format";
import { DownloadModelButton } from "../../models/ToolModelRow";
import { useToolModel } from "../../models/useToolModel";
import type { WorkspaceProps } from "../contract";
import { BatchItemMenu, BatchScreen, ModelBatchSummary, screenTexts, summarize } from "../shared/batch";
import { ZoomCompareViewer } from "../shared/ZoomCompareViewer";
import { RemoveBgInspector } from "./RemoveBgInspector";
import { LAYOUTS, LAYOUT_KEY, TOOL_ID, type RemoveBgItem } from "./state";
import { REMOVE_BG_VIEW, useRemoveBg } from "./tool";

const TEXTS = screenTexts({
  title: "tool.remove-bg.label",
  intakeTitle: "removeBg.picker.title",
  hint: "removeBg.picker.hint",
  formats: "removeBg.picker.formats",
  dropFormats: "removeBg.dropSupports",
  desktopOnly: "removeBg.error.desktop",
});

function Viewer({ item, t }: { item: RemoveBgItem; t: TranslateFn }) {
  const result = item.status === "done" && item.outputSrc ? item.outputSrc : null;
  const dims = item.width > 0 && item.height > 0 ? `${formatDimensions(item.width, item.height)} · ` : "";
  const foot =
    item.status === "running" ? (
      <>
        <Loader2 size={14} className="spin" /> {t("removeBg.compare.running")}
      </>
    ) : item.status === "error" ? (
      <span className="is-error">
        <ImageOff size={14} /> {item.error ?? t("removeBg.error.failed")}
      </span>
    ) : (
      t("removeBg.compare.pendingHint")
    );
  return (
    <BatchItemMenu item={item} view={REMOVE_BG_VIEW} t={t}>
      <ZoomCompareViewer
        itemId={item.id}
        src={item.src}
        resultSrc={result}
        width={item.width}
        height={item.height}
        sourceAlpha={item.hasAlpha}
        t={t}
        foot={foot}
        originalLabel={
          <>
            {t("removeBg.compare.original")} {dims}
            {formatBytes(item.sizeBytes)}
          </>
        }
        resultLabel={
          <>
            {t("removeBg.compare.result")} {result && item.bytesOut !== null ? `${formatBytes(item.bytesOut)} · PNG` : "—"}
          </>
        }
      />
    </BatchItemMenu>
  );
}

export default function RemoveBgWorkspace({ active, onRequestModelDownload }: WorkspaceProps) {
  const { t } = useI18n();
  const base = useRemoveBg(t);
  const { entry, ready, download, ensureReady } = useToolModel(TOOL_ID, { active, onRequestDownload: onRequestModelDownload });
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
  const headerExtra =
    model.items.length === 0 && desktop && !ready ? (
      <DownloadModelButton label={t("models.downloadModel")} onClick={download} />
    ) : undefined;
  return (
    <BatchScreen
      toolId={TOOL_ID}
      icon={WandSparkles}
      active={active}
      t={t}
      model={model}
      view={REMOVE_BG_VIEW}
      texts={TEXTS}
      layouts={LAYOUTS}
      layoutKey={LAYOUT_KEY}
      Viewer={Viewer}
      openInViewer="doubleClick"
      totalBytes={summary.totalBytes}
      headerExtra={headerExtra}
      summary={<ModelBatchSummary summary={summary} items={model.items} />}
      inspector={<RemoveBgInspector model={model} t={t} entry={entry} ready={ready} onRun={() => void run()} onDownload={download} />}
    />
  );
}
