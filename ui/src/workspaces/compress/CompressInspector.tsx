// The compress parameters: quality by preset or slider, where to save, and the suffix; the run
// button and cancel at the foot.
import { Play } from "lucide-react";
import { SegmentedControl } from "../../components/SegmentedControl";
import { Spinner } from "../../components/Spinner";
import { desktop } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { shortcutLabel } from "../../shell/platform";
import { usePlatform } from "../../shell/usePlatform";
import { FieldRow, InspectorHeader, InspectorSection, Slider } from "../shared/controls";
import { COMPRESS_PRESETS, presetOfQuality } from "../shared/formats";
import { isRunnable } from "../shared/items";
import { outputProblem } from "../shared/naming";
import { SaveSection } from "../shared/SaveSection";
import { QUALITY_RANGE, actionLabelKey } from "./state";
import type { CompressModel } from "./tool";

export function CompressInspector({ model, t }: { model: CompressModel; t: TranslateFn }) {
  const platform = usePlatform();
  const { output, running } = model;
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
        <SaveSection id="compress" t={t} output={output} disabled={running} placeholder="compress.panel.suffixPlaceholder"
          setSaveMode={model.setSaveMode} chooseOutputDir={model.chooseOutputDir} setSuffixEnabled={model.setSuffixEnabled}
          setSuffix={model.setSuffix} />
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
