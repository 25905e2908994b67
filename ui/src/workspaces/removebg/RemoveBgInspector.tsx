// The background-removal parameters: the model it runs on, where to save and the suffix; the run
// button (or the model's download while it is missing) and cancel at the foot.
import { desktop } from "../../commands";
import type { ModelStatus } from "../../commands/types";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { SaveSection } from "../shared/batch";
import { ModelRunFooter, ToolModelRow } from "../../models/ToolModelRow";
import { ParamsInspector } from "../shared/controls";
import { isRunnable } from "../shared/items";
import { outputProblem } from "../shared/naming";
import { actionKey } from "./state";
import type { RemoveBgModel } from "./tool";

export function RemoveBgInspector({
  model,
  t,
  entry,
  ready,
  onRun,
  onDownload,
}: {
  model: RemoveBgModel;
  t: TranslateFn;
  entry: ModelStatus | null;
  ready: boolean;
  onRun: () => void;
  onDownload: () => void;
}) {
  const { output, running } = model;
  const canRun = desktop && !running && model.items.some(isRunnable) && outputProblem(output) === null;
  return (
    <ParamsInspector
      t={t}
      onReset={model.reset}
      disabled={running}
      footer={
        <ModelRunFooter
          ready={ready}
          onDownload={onDownload}
          t={t}
          running={running}
          cancelling={model.cancelling}
          canRun={canRun}
          actionText={t(actionKey(model.items))}
          runningText={t("removeBg.running")}
          onRun={onRun}
          onCancel={model.cancel}
        />
      }
    >
      {entry && <ToolModelRow entry={entry} t={t} disabled={running} onDownload={onDownload} />}
      <SaveSection
        model={model}
        t={t}
        id="remove-bg"
        title={t("crop.group.save")}
        placeholder={t("removeBg.panel.suffixPlaceholder")}
        suffixRequired
      />
      <p className="field-hint">{t("removeBg.panel.outputNote")}</p>
      {!desktop && <p className="field-hint is-warning">{t("removeBg.error.desktop")}</p>}
    </ParamsInspector>
  );
}
