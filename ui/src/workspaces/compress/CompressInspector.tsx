// The compress parameters: quality by preset or slider, where to save, and the suffix; the run
// button and cancel at the foot.
import { SegmentedControl } from "../../components/SegmentedControl";
import { desktop } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { FieldRow, InspectorHeader, InspectorSection, Slider } from "../shared/controls";
import { COMPRESS_PRESETS, presetOfQuality } from "../shared/formats";
import { isRunnable } from "../shared/items";
import { outputProblem } from "../shared/naming";
import { RunFooter } from "../shared/RunFooter";
import { SaveSection } from "../shared/SaveSection";
import { QUALITY_RANGE, actionLabelKey } from "./state";
import type { CompressModel } from "./tool";

export function CompressInspector({ model, t }: { model: CompressModel; t: TranslateFn }) {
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
      <RunFooter t={t} running={running} cancelling={model.cancelling} canRun={canRun} runLabel={t(actionLabelKey(model.items))}
        runningLabel={t("compress.running")} onRun={() => void model.run()} onCancel={model.cancel} />
    </aside>
  );
}
