// The background-removal parameters: the model it runs on, where to save and the suffix; the run
// button (or the model's download while it is missing) and cancel at the foot.
import { desktop } from "../../commands";
import type { ModelStatus } from "../../commands/types";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { Tip } from "../../components/Tip";
import { RunFooter, SaveSection } from "../shared/batch";
import { InspectorSection, ParamsInspector } from "../shared/controls";
import { isRunnable } from "../shared/items";
import { outputProblem } from "../shared/naming";
import { actionKey, modelReady } from "./state";
import type { RemoveBgModel } from "./tool";

export function RemoveBgInspector({ model, t, entry, onRun, onDownload }: {
  model: RemoveBgModel; t: TranslateFn; entry: ModelStatus | null; onRun: () => void; onDownload: () => void;
}) {
  const { output, running } = model;
  const ready = modelReady(entry);
  const canRun = desktop && !running && model.items.some(isRunnable) && outputProblem(output) === null;
  return (
    <ParamsInspector t={t} onReset={model.reset} disabled={running}
      footer={ready ? (
        <RunFooter t={t} running={running} cancelling={model.cancelling} canRun={canRun} actionText={t(actionKey(model.items))}
          runningText={t("removeBg.running")} onRun={onRun} onCancel={model.cancel} />
      ) : (
        <footer className="inspector-actions">
          <button type="button" className="button is-primary is-wide" disabled={!desktop} onClick={onDownload} data-action="download-model">
            {t("upscale.panel.downloadModel")}
          </button>
        </footer>
      )}>
      {entry && (
        <InspectorSection title={t("upscale.panel.model")}>
          <div className="field-row-inline" data-testid="model-row">
            <Tip label={entry.name}><span className="model-name">{entry.name}</span></Tip>
            {entry.installed ? <span className="badge is-success">{t("upscale.panel.modelReady")}</span> : (
              <button type="button" className="button is-small" disabled={running} onClick={onDownload} data-action="download-model">
                {t("settings.models.download")}
              </button>
            )}
          </div>
        </InspectorSection>
      )}
      <SaveSection model={model} t={t} id="remove-bg" title={t("crop.group.save")}
        placeholder={t("removeBg.panel.suffixPlaceholder")} suffixRequired />
      <p className="field-hint">{t("removeBg.panel.outputNote")}</p>
      {!desktop && <p className="field-hint is-warning">{t("removeBg.error.desktop")}</p>}
    </ParamsInspector>
  );
}
