// The compress parameters: quality by preset or slider, where to save, and the suffix; the run
// button and cancel at the foot.
import { Play } from "lucide-react";
import { Tip } from "../../components/Tip";
import { SegmentedControl } from "../../components/SegmentedControl";
import { Spinner } from "../../components/Spinner";
import { desktop } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { sanitizeSuffix } from "../../lib/paths";
import { shortcutLabel } from "../../shell/platform";
import { usePlatform } from "../../shell/usePlatform";
import { FieldRow, InspectorHeader, InspectorSection, Slider, Switch, TextInput } from "../shared/controls";
import { COMPRESS_PRESETS, presetOfQuality } from "../shared/formats";
import { isRunnable } from "../shared/items";
import { outputProblem, suffixApplies } from "../shared/naming";
import { QUALITY_RANGE, actionLabelKey } from "./state";
import type { CompressModel } from "./tool";

export function CompressInspector({ model, t }: { model: CompressModel; t: TranslateFn }) {
  const platform = usePlatform();
  const { output, running } = model;
  const original = output.saveMode === "original";
  const cleaned = sanitizeSuffix(output.suffix);
  const suffixMissing = original && cleaned.trim() === "";
  const hint = suffixMissing ? t("compress.panel.suffixHint")
    : suffixApplies(output) && cleaned !== "" ? t("compress.panel.suffixHintOn", { suffix: cleaned })
    : t("compress.panel.suffixHintOff");
  const canRun = desktop && !running && model.items.some(isRunnable) && outputProblem(output) === null;

  return (
    <aside className="inspector" data-testid="inspector">
      <InspectorHeader title={t("inspector.params")} resetLabel={t("inspector.reset")} resetHint={t("inspector.resetHint")}
        onReset={model.reset} disabled={running} />
      <div className="inspector-body">
        <InspectorSection title={t("compress.group.quality")}>
          <SegmentedControl size="small" value={presetOfQuality(model.params.quality)} disabled={running} id="compress-presets"
            ariaLabel={t("compress.group.quality")} onChange={(id) => model.setParams({ quality: COMPRESS_PRESETS.find((p) => p.id === id)!.quality })}
            options={COMPRESS_PRESETS.map((preset) => ({ value: preset.id, label: t(`compress.quality.${preset.id}`) }))} />
          <FieldRow label={t("compress.panel.quality")} value={`${model.params.quality}%`} htmlFor="compress-quality">
            <Slider id="compress-quality" label={t("compress.panel.quality")} value={model.params.quality} min={QUALITY_RANGE.min}
              max={QUALITY_RANGE.max} step={1} disabled={running} onChange={(quality) => model.setParams({ quality })} />
          </FieldRow>
          <p className="field-hint">{t("compress.panel.qualityHint")}</p>
        </InspectorSection>
        <InspectorSection title={t("compress.group.save")}>
          <FieldRow label={t("compress.panel.save")}>
            <SegmentedControl size="small" value={output.saveMode} disabled={running} id="compress-save"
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
            <label htmlFor="compress-suffix-switch">{t("compress.panel.suffix")}</label>
            {original
              ? <span className="badge" data-testid="suffix-required">{t("compress.panel.suffixRequired")}</span>
              : <Switch id="compress-suffix-switch" label={t("compress.panel.suffix")} checked={output.suffixEnabled}
                  disabled={running} onChange={model.setSuffixEnabled} />}
          </div>
          {(original || output.suffixEnabled) && (
            <TextInput id="compress-suffix" label={t("compress.panel.suffix")} value={output.suffix}
              placeholder={t("compress.panel.suffixPlaceholder")} disabled={running} invalid={suffixMissing}
              onChange={model.setSuffix} />
          )}
          <p className={suffixMissing ? "field-hint is-error" : "field-hint"} data-testid="suffix-hint">{hint}</p>
        </InspectorSection>
      </div>
      <footer className="inspector-actions">
        {running ? (
          <div className="button-row is-stretched">
            <button type="button" className="button is-primary" disabled data-action="running">
              <Spinner />{model.cancelling ? t("batch.cancelling") : t("compress.running")}
            </button>
            <button type="button" className="button" disabled={model.cancelling} onClick={model.cancel} data-action="cancel">
              {t("settings.models.cancel")}
            </button>
          </div>
        ) : (
          <button type="button" className="button is-primary is-wide" disabled={!canRun} onClick={() => void model.run()}
            data-action="run">
            <Play size={14} />{t(actionLabelKey(model.items))}
            <kbd className="shortcut">{shortcutLabel("↵", platform)}</kbd>
          </button>
        )}
      </footer>
    </aside>
  );
}
