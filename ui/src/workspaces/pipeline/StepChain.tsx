// The left panel: the input node, the step cards, the diagnostics with "Optimize order", the
// add-step grid, the output node, and the footer with the missing models and the run button.
import clsx from "clsx";
import { ArrowDown, ArrowUp, Copy, GripVertical, Plus, Trash2 } from "lucide-react";
import { useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { desktop } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { keyNames, shortcutLabel } from "../../shell/platform";
import { usePlatform } from "../../shell/usePlatform";
import { Switch } from "../shared/controls";
import { outputSummary } from "./output";
import { STEP_TYPES, stepSummary, usesAi, type Diagnostic, type Size } from "./steps";
import { PresetBar } from "./PresetBar";
import type { PipelineModel } from "./usePipeline";

const AI_TYPES = new Set(["removeBg", "upscale", "whiteBg"]);
const DRAG_START_PX = 4;

// Pointer reordering from a card's grip: armed on press, started after a few pixels, dropped into
// the gap whose cards' midpoints straddle the pointer; Escape or losing the window cancels.
function useStepDrag(list: React.RefObject<HTMLDivElement>, moveTo: (id: string, gap: number) => void, enabled: boolean) {
  const [drag, setDrag] = useState<{ id: string; gap: number } | null>(null);
  const gapAt = (y: number) =>
    [...(list.current?.querySelectorAll<HTMLElement>(".pipeline-step") ?? [])].filter((card) => {
      const box = card.getBoundingClientRect();
      return box.top + box.height / 2 < y;
    }).length;
  const onPointerDown = (event: ReactPointerEvent, id: string) => {
    if (!enabled || event.button !== 0) return;
    event.preventDefault();
    const startY = event.clientY;
    let started = false;
    const move = (e: PointerEvent) => {
      if (!started && Math.abs(e.clientY - startY) < DRAG_START_PX) return;
      started = true;
      setDrag({ id, gap: gapAt(e.clientY) });
    };
    const end = (e: PointerEvent | KeyboardEvent | FocusEvent) => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", end);
      window.removeEventListener("keydown", cancel);
      window.removeEventListener("blur", end);
      if (started && e.type === "pointerup") moveTo(id, gapAt((e as PointerEvent).clientY));
      setDrag(null);
    };
    const cancel = (e: KeyboardEvent) => e.key === "Escape" && end(e);
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", end);
    window.addEventListener("keydown", cancel);
    window.addEventListener("blur", end);
  };
  return { drag, onPointerDown };
}

export function StepChain({
  model,
  t,
  diagnostics,
  canOptimize,
  projected,
  missing,
  onDownload,
  onRun,
}: {
  model: PipelineModel;
  t: TranslateFn;
  diagnostics: Diagnostic[];
  canOptimize: boolean;
  projected: Map<string, Size & { over: boolean }>;
  missing: readonly string[];
  onDownload: () => void;
  onRun: () => void;
}) {
  const { steps, selection, running, items, chain } = model;
  const platform = usePlatform();
  const [adding, setAdding] = useState(false);
  const listRef = useRef<HTMLDivElement>(null);
  const { drag, onPointerDown } = useStepDrag(listRef, chain.moveTo, !running && steps.length > 1);
  // A drop into the gap just above or below the dragged card changes nothing: no marker then.
  const from = drag ? steps.findIndex((step) => step.id === drag.id) : -1;
  const dropGap = drag && drag.gap !== from && drag.gap !== from + 1 ? drag.gap : null;
  const enabled = steps.filter((step) => step.enabled).length;
  const finished = items.filter((item) => item.status === "done" || item.status === "error").length;
  const blocked = diagnostics.some((d) => d.severity === "error");
  const canRun = desktop && items.length > 0 && !running && !blocked && missing.length === 0;
  const select = (id: string) => model.setSelection({ kind: "step", id });
  return (
    <aside className="pipeline-panel" data-testid="step-chain">
      <PresetBar model={model} t={t} />
      <header className="pipeline-panel-title">
        <h2>{t("pipeline.title")}</h2>
        <span className="is-mono">{t("pipeline.stepsCount", { count: enabled })}</span>
      </header>
      <div className="pipeline-chain" ref={listRef}>
        <button type="button" className="pipeline-node" data-node="input" onClick={() => void model.pickFiles()} disabled={running}>
          <strong>{t("pipeline.steps.input")}</strong>
          <span>{items.length > 0 ? t("pipeline.steps.inputCount", { count: items.length }) : t("pipeline.steps.inputEmpty")}</span>
        </button>
        {steps.length === 0 && <p className="field-hint">{t("pipeline.steps.empty")}</p>}
        {steps.map((step, at) => {
          const size = projected.get(step.id);
          return (
            <div
              key={step.id}
              role="button"
              tabIndex={0}
              className={clsx(
                "pipeline-step",
                selection?.kind === "step" && selection.id === step.id && "is-selected",
                !step.enabled && "is-off",
                drag?.id === step.id && "is-dragging",
                dropGap === at && "is-drop-before",
                dropGap === steps.length && at === steps.length - 1 && "is-drop-after",
              )}
              data-step-type={step.type}
              data-step-id={step.id}
              onClick={() => select(step.id)}
              onKeyDown={(event) => {
                if (event.target === event.currentTarget && (event.key === "Enter" || event.key === " ")) {
                  event.preventDefault();
                  select(step.id);
                }
              }}
            >
              <span
                className="pipeline-step-grip"
                aria-hidden="true"
                data-testid="step-grip"
                onClick={(event) => event.stopPropagation()}
                onPointerDown={(event) => onPointerDown(event, step.id)}
              >
                <GripVertical size={13} />
              </span>
              <span className="pipeline-step-index is-mono">{at + 1}</span>
              <span className="pipeline-step-text">
                <strong>
                  {t(`pipeline.step.${step.type}`)}
                  {usesAi(step) && <span className="badge is-busy">AI</span>}
                </strong>
                <span className="pipeline-step-summary">{step.enabled ? stepSummary(step) : t("pipeline.steps.disabled")}</span>
                {size && (
                  <span className={clsx("pipeline-step-size is-mono", size.over && "is-error")} data-testid="projected-size">
                    {size.width} × {size.height}
                  </span>
                )}
              </span>
              <span className="pipeline-step-actions" onClick={(event) => event.stopPropagation()}>
                <Switch
                  checked={step.enabled}
                  disabled={running}
                  label={t("pipeline.inspector.stepEnabled")}
                  onChange={(on) => chain.update(step.id, { enabled: on })}
                />
                <button
                  type="button"
                  className="icon-button"
                  disabled={running || at === 0}
                  aria-label={t("pipeline.steps.moveUp")}
                  title={t("pipeline.steps.moveUp")}
                  onClick={() => chain.move(step.id, -1)}
                >
                  <ArrowUp size={13} />
                </button>
                <button
                  type="button"
                  className="icon-button"
                  disabled={running || at === steps.length - 1}
                  aria-label={t("pipeline.steps.moveDown")}
                  title={t("pipeline.steps.moveDown")}
                  onClick={() => chain.move(step.id, 1)}
                >
                  <ArrowDown size={13} />
                </button>
                <button
                  type="button"
                  className="icon-button"
                  disabled={running}
                  aria-label={t("pipeline.steps.duplicate")}
                  onClick={() => chain.duplicate(step.id)}
                >
                  <Copy size={13} />
                </button>
                <button
                  type="button"
                  className="icon-button"
                  disabled={running}
                  aria-label={t("pipeline.steps.remove")}
                  data-action="remove-step"
                  onClick={() => chain.remove(step.id)}
                >
                  <Trash2 size={13} />
                </button>
              </span>
            </div>
          );
        })}
        {diagnostics.length > 0 && (
          <div className="pipeline-diagnostics" data-testid="diagnostics">
            {diagnostics.map((d) => (
              <p key={d.code} className={clsx("field-hint", d.severity === "error" ? "is-error" : "is-warning")} data-code={d.code}>
                {t(`pipeline.diag.${d.code}`, { detail: d.detail ?? "" })}
              </p>
            ))}
            {canOptimize && (
              <button type="button" className="button is-small" disabled={running} data-action="optimize" onClick={chain.optimize}>
                {t("pipeline.diag.optimize")}
              </button>
            )}
          </div>
        )}
        <button
          type="button"
          className="button is-small is-wide"
          disabled={running}
          data-action="add-step"
          onClick={() => setAdding(!adding)}
        >
          <Plus size={14} />
          {t("pipeline.steps.add")}
        </button>
        {adding && (
          <div className="pipeline-add-grid" data-testid="add-step-grid">
            {STEP_TYPES.map((type) => (
              <button
                key={type}
                type="button"
                className="button is-small"
                data-add={type}
                onClick={() => {
                  chain.add(type);
                  setAdding(false);
                }}
              >
                {t(`pipeline.step.${type}`)}
                {AI_TYPES.has(type) && <span className="badge is-busy">AI</span>}
              </button>
            ))}
          </div>
        )}
        <button
          type="button"
          className={clsx("pipeline-node", selection?.kind === "output" && "is-selected")}
          data-node="output"
          onClick={() => model.setSelection({ kind: "output" })}
        >
          <strong>{t("pipeline.steps.output")}</strong>
          <span>{outputSummary(model.output)}</span>
        </button>
      </div>
      <footer className="pipeline-panel-footer">
        {missing.length > 0 && (
          <div className="pipeline-models" data-testid="models-missing">
            <span>{t("pipeline.models.missing", { count: missing.length })}</span>
            <button type="button" className="button is-small" data-action="download-model" onClick={onDownload}>
              {t("pipeline.models.download")}
            </button>
          </div>
        )}
        {running ? (
          <button type="button" className="button is-wide" data-action="cancel" disabled={model.cancelling} onClick={model.cancel}>
            {model.cancelling ? t("batch.cancelling") : `${t("pipeline.action.cancel")} (${finished}/${items.length})`}
          </button>
        ) : (
          <button type="button" className="button is-primary is-wide" data-action="run" disabled={!canRun} onClick={onRun}>
            {items.some((item) => item.status === "done")
              ? t("pipeline.action.rerun", { count: items.length })
              : t("pipeline.action.run", { count: items.length })}
            <kbd className="shortcut">{shortcutLabel("↵", platform, { names: keyNames(t) })}</kbd>
          </button>
        )}
      </footer>
    </aside>
  );
}
