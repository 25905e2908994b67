// The compress parameters: quality by preset or slider, where to save, and the suffix; the run
// button and cancel at the foot.
import { SegmentedControl } from "../../components/SegmentedControl";
import { desktop } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { RunFooter, SaveSection } from "../shared/batch";
import { FieldRow, InspectorSection, ParamsInspector, Slider } from "../shared/controls";
import { COMPRESS_PRESETS, presetOfQuality } from "../shared/formats";
import { isRunnable } from "../shared/items";
import { outputProblem } from "../shared/naming";
import { QUALITY_RANGE, actionLabelKey } from "./state";
import type { CompressModel } from "./tool";
import { formatPercent } from "../../lib/format";

export function CompressInspector({ model, t }: { model: CompressModel; t: TranslateFn }) {
  const { output, running } = model;
  const canRun = desktop && !running && model.items.some(isRunnable) && outputProblem(output) === null;

  return (
    <ParamsInspector
      t={t}
      onReset={model.reset}
      disabled={running}
      footer={
        <RunFooter
          t={t}
          running={running}
          cancelling={model.cancelling}
          canRun={canRun}
          actionText={t(actionLabelKey(model.items))}
          runningText={t("compress.running")}
          onRun={() => void model.run()}
          onCancel={model.cancel}
        />
      }
    >
      <InspectorSection title={t("compress.group.quality")}>
        <SegmentedControl
          size="small"
          value={presetOfQuality(model.params.quality)}
          disabled={running}
          id="compress-presets"
          ariaLabel={t("compress.group.quality")}
          onChange={(id) => model.setParams({ quality: COMPRESS_PRESETS.find((p) => p.id === id)!.quality })}
          options={COMPRESS_PRESETS.map((preset) => ({ value: preset.id, label: t(`compress.quality.${preset.id}`) }))}
        />
        <FieldRow label={t("compress.panel.quality")} value={formatPercent(model.params.quality)} htmlFor="compress-quality">
          <Slider
            id="compress-quality"
            label={t("compress.panel.quality")}
            value={model.params.quality}
            min={QUALITY_RANGE.min}
            max={QUALITY_RANGE.max}
            step={1}
            disabled={running}
            onChange={(quality) => model.setParams({ quality })}
          />
        </FieldRow>
        <p className="field-hint">{t("compress.panel.qualityHint")}</p>
      </InspectorSection>
      <SaveSection
        model={model}
        t={t}
        id="compress"
        title={t("compress.group.save")}
        placeholder={t("compress.panel.suffixPlaceholder")}
        suffixRequired
      />
    </ParamsInspector>
  );
}
