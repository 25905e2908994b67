// The sticker-outline tool: each selected image is prepared once by the back end, drawn live on
// the GPU while the settings change, and exported in one batch or copied.
import { Shapes } from "lucide-react";
import { useCallback, useEffect, useMemo, useState } from "react";
import { desktop, errorText, outlineClearPreview, outlineCopy } from "../../commands";
import { useI18n } from "../../i18n/I18nProvider";
import { DownloadModelButton } from "../../models/ToolModelRow";
import { useToolModel } from "../../models/useToolModel";
import { notify } from "../../shell/toast";
import type { WorkspaceProps } from "../contract";
import { BatchScreen, screenTexts, summarize } from "../shared/batch";
import { isTextField, useShortcut } from "../shared/hooks";
import type { OutlineConfig } from "./config";
import { OutlineInspector } from "./OutlineInspector";
import { OutlineSummary } from "./OutlineSummary";
import { OutlineStage, OutlineStageContext, type Backdrop } from "./OutlineStage";
import { LAYOUTS, LAYOUT_KEY, MODEL_ID, TOOL_ID } from "./state";
import { OUTLINE_VIEW, OutlineConfigContext, outputSize, useOutline } from "./tool";

// The cut-out model is the background-removal tool's, so it is named: the row shows its record.
const MODEL_IDS = [MODEL_ID];

const TEXTS = screenTexts({
  title: "tool.outline.label",
  intakeTitle: "outline.empty.title",
  hint: "outline.empty.hint",
  formats: "outline.picker.formats",
  desktopOnly: "outline.error.desktop",
  layouts: { stage: "outline.layout.canvas", grid: "outline.layout.grid", list: "outline.layout.list" },
});

export default function OutlineWorkspace({ active, onRequestModelDownload }: WorkspaceProps) {
  const { t } = useI18n();
  const base = useOutline(t);
  const {
    entry,
    ready: modelReady,
    download,
    ensureReady,
  } = useToolModel(TOOL_ID, {
    active,
    onRequestDownload: onRequestModelDownload,
    modelIds: MODEL_IDS,
  });
  const config = base.params.config;
  const ready = !config.autoCutout || modelReady;
  const [selectedId, select] = useState<string | null>(null);
  const selected = base.items.find((item) => item.id === selectedId) ?? base.items[0] ?? null;
  const [backdrop, setBackdrop] = useState<{ id: Backdrop; picked: boolean }>({ id: "checker", picked: false });
  const [copying, setCopying] = useState(false);

  const run = useCallback(async () => {
    if (base.running || !desktop || base.items.length === 0) return;
    if (base.params.config.autoCutout && !(await ensureReady())) {
      download();
      return;
    }
    await base.run();
  }, [base, download, ensureReady]);

  const copy = useCallback(async () => {
    if (!selected || copying || !desktop) return;
    if (!ready) {
      download();
      return;
    }
    setCopying(true);
    try {
      await outlineCopy({ input: selected.path, config, modelId: base.params.modelId });
      notify.success(t("outline.toast.copied"), { duration: 1800 });
    } catch (error) {
      notify.error(errorText(error));
    } finally {
      setCopying(false);
    }
  }, [base.params.modelId, config, copying, download, ready, selected, t]);

  const onPreset = useCallback(
    (next: OutlineConfig) => {
      base.setParams({ config: next });
      if (next.style === "glow" && next.backgroundMode === "transparent" && !backdrop.picked) setBackdrop({ id: "navy", picked: false });
    },
    [backdrop.picked, base],
  );

  // Previews belong to the items: a removed item's go with it, and all of them with the list.
  const remove = useCallback(
    (id: string) => {
      const item = base.items.find((i) => i.id === id);
      base.remove(id);
      if (item?.path) void outlineClearPreview([item.path]);
    },
    [base],
  );
  const clear = useCallback(() => {
    base.clear();
    void outlineClearPreview();
  }, [base]);
  const reset = useCallback(() => {
    base.reset();
    setBackdrop({ id: "checker", picked: false });
  }, [base]);
  // Leaving the screen for good drops every preview.
  useEffect(() => () => void outlineClearPreview(), []);

  useShortcut(active, (event) => {
    if ((event.metaKey || event.ctrlKey) && event.key.toLowerCase() === "c" && !isTextField(event.target)) {
      if (window.getSelection()?.toString()) return;
      event.preventDefault();
      void copy();
    }
  });

  const model = useMemo(() => ({ ...base, run, remove, clear, reset }), [base, run, remove, clear, reset]);
  const summary = useMemo(() => summarize(model.items), [model.items]);
  const stageContext = useMemo(
    () => ({
      model,
      active,
      modelReady: ready,
      backdrop: backdrop.id,
      setBackdrop: (id: Backdrop) => setBackdrop({ id, picked: true }),
      onDownload: download,
    }),
    [active, backdrop.id, download, model, ready],
  );
  const headerExtra =
    model.items.length === 0 && desktop && !modelReady ? (
      <DownloadModelButton label={t("models.downloadModel")} onClick={download} />
    ) : undefined;
  const reference = selected ? (selected.prepared?.refDim ?? Math.max(selected.width, selected.height)) : 0;
  return (
    <OutlineStageContext.Provider value={stageContext}>
      <OutlineConfigContext.Provider value={config}>
        <BatchScreen
          toolId={TOOL_ID}
          icon={Shapes}
          active={active}
          t={t}
          model={model}
          view={OUTLINE_VIEW}
          texts={TEXTS}
          layouts={LAYOUTS}
          layoutKey={LAYOUT_KEY}
          Viewer={OutlineStage}
          openInViewer="doubleClick"
          selection={{ id: selected?.id ?? null, select }}
          totalBytes={summary.totalBytes}
          headerExtra={headerExtra}
          summary={<OutlineSummary items={model.items} summary={summary} running={model.running} t={t} />}
          inspector={
            <OutlineInspector
              model={model}
              t={t}
              entry={entry}
              ready={ready}
              selectedAlpha={selected ? selected.hasAlpha || (selected.prepared?.hasSourceAlpha ?? false) : false}
              reference={reference}
              copying={copying}
              canCopy={desktop && selected !== null && !model.running && !copying && ready}
              onCopy={() => void copy()}
              onRun={() => void run()}
              onDownload={download}
              onPreset={onPreset}
            />
          }
        />
      </OutlineConfigContext.Provider>
    </OutlineStageContext.Provider>
  );
}

export { outputSize };
