// The batch pipeline: a chain of steps built on the left, tuned in the floating inspector, run
// over the queued images with each card following its own progress.
import { FolderPlus, ImagePlus, Trash2, Workflow } from "lucide-react";
import { useCallback, useEffect, useMemo } from "react";
import { desktop } from "../../commands";
import { Spinner } from "../../components/Spinner";
import { useI18n } from "../../i18n/I18nProvider";
import { formatBytes } from "../../lib/format";
import { useToolModel } from "../../models/useToolModel";
import { useModels } from "../../models/ModelProvider";
import { notify } from "../../shell/toast";
import type { WorkspaceProps } from "../contract";
import { DropOverlay } from "../shared/DropOverlay";
import { IntakePanel } from "../shared/IntakePanel";
import { isTextField, useImageDrops, useShortcut, useWorkspaceKeys } from "../shared/hooks";
import { Inspector } from "./Inspector";
import { QueueGrid } from "./QueueGrid";
import { StepChain } from "./StepChain";
import { diagnose, projectSizes, requiredModels } from "./steps";
import { usePipeline } from "./usePipeline";

export default function PipelineWorkspace({ active, onRequestModelDownload }: WorkspaceProps) {
  const { t } = useI18n();
  const model = usePipeline(t);
  const { items, steps, output, running } = model;
  const first = items.find((item) => item.width > 0 && item.height > 0);
  const start = first ? { width: first.width, height: first.height } : null;
  const { list: diagnostics, canOptimize } = useMemo(() => diagnose(steps, start), [steps, start?.width, start?.height]); // eslint-disable-line react-hooks/exhaustive-deps
  const projected = useMemo(() => projectSizes(steps, start), [steps, start?.width, start?.height]); // eslint-disable-line react-hooks/exhaustive-deps
  const finalSize = [...projected.values()].pop() ?? start;
  const required = useMemo(() => requiredModels(steps), [steps]);
  const { models } = useModels();
  const missing = required.filter((id) => !models.some((m) => m.id === id && m.installed));
  const tool = useToolModel("pipeline", {
    active,
    onRequestDownload: onRequestModelDownload,
    modelIds: required.length > 0 ? required : undefined,
  });

  const run = useCallback(
    async (only?: readonly string[]) => {
      if (!desktop) return void notify.info(t("pipeline.toast.desktopOnly"));
      if (running || items.length === 0) return;
      if (required.length > 0 && !(await tool.ensureReady())) return void onRequestModelDownload?.(required);
      if (output.saveMode === "customDir" && !output.customDir?.trim()) {
        notify.error(t("pipeline.toast.needCustomDir"));
        return model.setSelection({ kind: "output" });
      }
      const mark = steps.find(
        (s) => s.enabled && s.type === "watermark" && s.config?.kind === "image" && !String(s.config?.imagePath ?? "").trim(),
      );
      if (mark) {
        notify.error(t("pipeline.toast.needWatermarkImage"));
        return model.setSelection({ kind: "step", id: mark.id });
      }
      await model.run(only);
    },
    [items.length, model, onRequestModelDownload, output, required, running, steps, t, tool],
  );
  const blocked = diagnostics.some((d) => d.severity === "error");
  useWorkspaceKeys(active, { onOpen: () => void model.pickFiles(), onRun: () => !blocked && void run() });
  useShortcut(active, (event) => {
    if (event.key !== "Escape" || isTextField(event.target)) return;
    if (running) model.cancel();
    else model.setSelection(null);
  });
  // A press outside the inspector, the chain's nodes and any open menu or dialog closes it.
  const { setSelection } = model;
  const open = model.selection !== null;
  useEffect(() => {
    if (!active || !open) return;
    const press = (event: PointerEvent) => {
      const target = event.target instanceof Element ? event.target : null;
      if (!target?.closest(".pipeline-inspector, .pipeline-step, .pipeline-node, .select-content, [role='dialog'], [role='menu']"))
        setSelection(null);
    };
    document.addEventListener("pointerdown", press, true);
    return () => document.removeEventListener("pointerdown", press, true);
  }, [active, open, setSelection]);
  const dragging = useImageDrops(active, running, (paths) => void model.addPaths(paths));

  return (
    <section className="workspace workspace-pipeline" data-tool="pipeline" hidden={!active}>
      <header className="view-header">
        <Workflow size={16} className="view-header-icon" />
        <h1 className="view-header-title">{t("tool.pipeline.label")}</h1>
        <span className="view-header-meta" data-testid="list-count">
          {t("compress.count", { count: items.length })}
          {model.loading && <Spinner className="view-header-spinner" />}
          {items.length > 0 && ` · ${formatBytes(items.reduce((sum, item) => sum + item.sizeBytes, 0))}`}
        </span>
        {items.length > 0 && (
          <div className="view-header-actions">
            <button
              type="button"
              className="button is-small"
              disabled={running || model.loading}
              data-action="add-files"
              onClick={() => void model.pickFiles()}
            >
              <ImagePlus size={14} />
              {t("compress.add")}
            </button>
            <button
              type="button"
              className="button is-small"
              disabled={running || model.loading}
              data-action="add-folder"
              onClick={() => void model.addFolder()}
            >
              <FolderPlus size={14} />
              {t("compress.addFolder")}
            </button>
            <button type="button" className="button is-small" disabled={running || model.loading} data-action="clear" onClick={model.clear}>
              <Trash2 size={14} />
              {t("compress.clearList")}
            </button>
          </div>
        )}
      </header>
      <div className="pipeline-main">
        <StepChain
          model={model}
          t={t}
          diagnostics={diagnostics}
          canOptimize={canOptimize}
          projected={projected}
          missing={missing}
          onDownload={() => onRequestModelDownload?.(missing)}
          onRun={() => void run()}
        />
        <div className="pipeline-body">
          {items.length === 0 ? (
            <IntakePanel
              icon={Workflow}
              title={t("pipeline.empty.title")}
              hint={t("pipeline.empty.subtitle")}
              filesLabel={t("compress.add")}
              folderLabel={t("compress.addFolder")}
              formats={t("pipeline.picker.formats")}
              desktopHint={t("pipeline.toast.desktopOnly")}
              busy={model.loading}
              onFiles={() => void model.pickFiles()}
              onFolder={() => void model.addFolder()}
            />
          ) : (
            <QueueGrid
              items={items}
              t={t}
              running={running}
              onRemove={model.remove}
              onRetry={(id) => void run([id])}
              onAdd={() => void model.pickFiles()}
              adding={model.loading}
            />
          )}
          <Inspector model={model} t={t} finalSize={finalSize} />
          <DropOverlay visible={dragging} title={t("drop.release")} formats={t("pipeline.dropSupports")} />
        </div>
      </div>
    </section>
  );
}
