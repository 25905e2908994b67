// The parts every batch inspector ends with: where to save (next to the source with a suffix,
// or in a chosen folder) and the foot with the run button, or the running state and cancel.
import { Play } from "lucide-react";
import type { ReactNode } from "react";
import { SegmentedControl } from "../../../components/SegmentedControl";
import { Spinner } from "../../../components/Spinner";
import { Tip } from "../../../components/Tip";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { sanitizeSuffix } from "../../../lib/paths";
import { shortcutLabel } from "../../../shell/platform";
import { usePlatform } from "../../../shell/usePlatform";
import { FieldRow, InspectorSection, Switch, TextInput } from "../controls";
import type { AnyItem } from "../items";
import { suffixApplies } from "../naming";
import type { BatchModel } from "./useBatchWorkspace";

type AnyModel = BatchModel<AnyItem, object>;

/** The save group; `idPrefix` names its fields ("compress" → #compress-suffix). */
export function SaveSection({ model, t, idPrefix, title, placeholder }: {
  model: Pick<AnyModel, "output" | "running" | "setSaveMode" | "chooseOutputDir" | "setSuffixEnabled" | "setSuffix">;
  t: TranslateFn; idPrefix: string; title: string; placeholder: string;
}) {
  const { output, running } = model;
  const original = output.saveMode === "original";
  const cleaned = sanitizeSuffix(output.suffix);
  const suffixMissing = original && cleaned.trim() === "";
  const hint = suffixMissing ? t("compress.panel.suffixHint")
    : suffixApplies(output) && cleaned !== "" ? t("compress.panel.suffixHintOn", { suffix: cleaned })
    : t("compress.panel.suffixHintOff");
  return (
    <InspectorSection title={title}>
      <FieldRow label={t("compress.panel.save")}>
        <SegmentedControl size="small" value={output.saveMode} disabled={running} id={`${idPrefix}-save`}
          ariaLabel={t("compress.panel.save")} onChange={model.setSaveMode}
          options={[
            { value: "original", label: t("compress.panel.saveOriginal") },
            { value: "custom", label: t("compress.panel.saveCustom") },
          ]} />
      </FieldRow>
      {!original && (
        <div className="folder-row" data-testid="folder-row">
          <Tip label={output.outputDir ?? t("compress.panel.noFolder")}>
            <span className={output.outputDir ? "folder-path" : "folder-path is-empty"}>
              {output.outputDir ?? t("compress.panel.noFolder")}
            </span>
          </Tip>
          <button type="button" className="button is-small" disabled={running} onClick={() => void model.chooseOutputDir()}
            data-action="choose-folder">
            {output.outputDir ? t("compress.panel.changeFolder") : t("compress.panel.chooseFolder")}
          </button>
        </div>
      )}
      <div className="field-row-inline">
        <label htmlFor={`${idPrefix}-suffix-switch`}>{t("compress.panel.suffix")}</label>
        {original
          ? <span className="badge" data-testid="suffix-required">{t("compress.panel.suffixRequired")}</span>
          : <Switch id={`${idPrefix}-suffix-switch`} label={t("compress.panel.suffix")} checked={output.suffixEnabled}
              disabled={running} onChange={model.setSuffixEnabled} />}
      </div>
      {(original || output.suffixEnabled) && (
        <TextInput id={`${idPrefix}-suffix`} label={t("compress.panel.suffix")} value={output.suffix}
          placeholder={placeholder} disabled={running} invalid={suffixMissing} onChange={model.setSuffix} />
      )}
      <p className={suffixMissing ? "field-hint is-error" : "field-hint"} data-testid="suffix-hint">{hint}</p>
    </InspectorSection>
  );
}

/** The inspector's foot: the run button with its words and shortcut, or the run's state and cancel. */
export function RunFooter({ model, t, canRun, onRun, runLabel, runningLabel }: {
  model: Pick<AnyModel, "running" | "cancelling" | "cancel">; t: TranslateFn; canRun: boolean; onRun: () => void;
  runLabel: ReactNode; runningLabel: string;
}) {
  const platform = usePlatform();
  return (
    <footer className="inspector-actions">
      {model.running ? (
        <div className="button-row is-stretched">
          <button type="button" className="button is-primary" disabled data-action="running">
            <Spinner />{model.cancelling ? t("batch.cancelling") : runningLabel}
          </button>
          <button type="button" className="button" disabled={model.cancelling} onClick={model.cancel} data-action="cancel">
            {t("settings.models.cancel")}
          </button>
        </div>
      ) : (
        <button type="button" className="button is-primary is-wide" disabled={!canRun} onClick={onRun} data-action="run">
          <Play size={14} />{runLabel}
          <kbd className="shortcut">{shortcutLabel("↵", platform)}</kbd>
        </button>
      )}
    </footer>
  );
}
