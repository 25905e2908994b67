// Where a tool saves: next to the source or in a chosen folder, and the suffix; shared by every
// tool's inspector.
import { Tip } from "../../components/Tip";
import { SegmentedControl } from "../../components/SegmentedControl";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { sanitizeSuffix } from "../../lib/paths";
import { InspectorSection, FieldRow, Switch, TextInput } from "./controls";
import { suffixApplies, type OutputSettings, type SaveMode } from "./naming";

export interface SaveSectionProps {
  id: string; // prefix of the controls' ids
  t: TranslateFn;
  output: OutputSettings;
  disabled: boolean;
  placeholder: string; // message key of the suffix placeholder
  setSaveMode: (mode: SaveMode) => void;
  chooseOutputDir: () => Promise<unknown> | void;
  setSuffixEnabled: (on: boolean) => void;
  setSuffix: (suffix: string) => void;
}

export function SaveSection({ id, t, output, disabled, placeholder, ...set }: SaveSectionProps) {
  const original = output.saveMode === "original";
  const cleaned = sanitizeSuffix(output.suffix);
  const suffixMissing = original && cleaned.trim() === "";
  const hint = suffixMissing ? t("compress.panel.suffixHint")
    : suffixApplies(output) && cleaned !== "" ? t("compress.panel.suffixHintOn", { suffix: cleaned })
    : t("compress.panel.suffixHintOff");
  return (
    <InspectorSection title={t("compress.group.save")}>
      <FieldRow label={t("compress.panel.save")}>
        <SegmentedControl size="small" value={output.saveMode} disabled={disabled} id={`${id}-save`}
          ariaLabel={t("compress.panel.save")} onChange={set.setSaveMode}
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
          <button type="button" className="button is-small" disabled={disabled} onClick={() => void set.chooseOutputDir()}
            data-action="choose-folder">
            {output.outputDir ? t("compress.panel.changeFolder") : t("compress.panel.chooseFolder")}
          </button>
        </div>
      )}
      <div className="field-row-inline">
        <label htmlFor={`${id}-suffix-switch`}>{t("compress.panel.suffix")}</label>
        {original
          ? <span className="badge" data-testid="suffix-required">{t("compress.panel.suffixRequired")}</span>
          : <Switch id={`${id}-suffix-switch`} label={t("compress.panel.suffix")} checked={output.suffixEnabled}
              disabled={disabled} onChange={set.setSuffixEnabled} />}
      </div>
      {(original || output.suffixEnabled) && (
        <TextInput id={`${id}-suffix`} label={t("compress.panel.suffix")} value={output.suffix}
          placeholder={t(placeholder)} disabled={disabled} invalid={suffixMissing} onChange={set.setSuffix} />
      )}
      <p className={suffixMissing ? "field-hint is-error" : "field-hint"} data-testid="suffix-hint">{hint}</p>
    </InspectorSection>
  );
}
