// The convert parameters: target format, quality, the JPEG background, where to save with the
// optional suffix, and the same-format skip; the run button and cancel at the foot.
import { SegmentedControl } from "../../components/SegmentedControl";
import { desktop } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { RunFooter, SaveSection } from "../shared/batch";
import { ColorField } from "../shared/ColorField";
import { FieldRow, InspectorSection, ParamsInspector, Slider, Switch } from "../shared/controls";
import type { OutputFormat } from "../shared/formats";
import { actionLabelKey, canRun } from "./state";
import type { ConvertModel } from "./tool";
import { formatPercent } from "../../lib/format";

const FORMATS: { value: OutputFormat; label: string }[] = [
  { value: "jpeg", label: "JPEG" },
  { value: "png", label: "PNG" },
  { value: "webp", label: "WebP" },
];

export function ConvertInspector({ model, t }: { model: ConvertModel; t: TranslateFn }) {
  const { params, output, running } = model;
  const png = params.format === "png";
  const runnable = desktop && !running && !(output.saveMode === "custom" && !output.outputDir) && canRun(model.items, params);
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
          canRun={runnable}
          runningText={t("convert.running")}
          actionText={t(actionLabelKey(model.items))}
          onRun={() => void model.run()}
          onCancel={model.cancel}
        />
      }
    >
      <InspectorSection title={t("convert.group.output")}>
        <FieldRow label={t("convert.panel.format")}>
          <SegmentedControl
            size="small"
            id="convert-format"
            ariaLabel={t("convert.panel.format")}
            value={params.format}
            disabled={running}
            options={FORMATS}
            onChange={(format) => model.setParams({ format })}
          />
        </FieldRow>
        <FieldRow
          label={t("convert.panel.quality")}
          htmlFor="convert-quality"
          value={png ? t("convert.panel.lossless") : formatPercent(params.quality)}
        >
          <div className={png ? "is-dimmed" : undefined}>
            <Slider
              id="convert-quality"
              label={t("convert.panel.quality")}
              value={params.quality}
              min={10}
              max={100}
              step={1}
              disabled={running || png}
              onChange={(quality) => model.setParams({ quality })}
            />
          </div>
        </FieldRow>
        <p className="field-hint">{t(png ? "convert.panel.losslessHint" : "convert.panel.qualityHint")}</p>
        {params.format === "jpeg" && (
          <FieldRow label={t("convert.panel.background")} value={params.background} htmlFor="convert-background">
            <ColorField
              id="convert-background"
              value={params.background}
              disabled={running}
              pickLabel={t("convert.panel.backgroundPick")}
              onChange={(background) => model.setParams({ background })}
            />
            <p className="field-hint">{t("convert.panel.backgroundHint")}</p>
          </FieldRow>
        )}
      </InspectorSection>
      <SaveSection
        model={model}
        t={t}
        id="convert"
        title={t("convert.group.save")}
        placeholder={t("convert.panel.suffixPlaceholder")}
        suffixRequired={false}
      >
        <div className="field-row-inline">
          <label htmlFor="convert-skip">{t("convert.panel.skipSame")}</label>
          <Switch
            id="convert-skip"
            label={t("convert.panel.skipSame")}
            checked={params.skipSame}
            disabled={running}
            onChange={(skipSame) => model.setParams({ skipSame })}
          />
        </div>
      </SaveSection>
      <p className="field-hint">{t("convert.panel.metadataNote")}</p>
      {!desktop && <p className="field-hint is-warning">{t("convert.error.desktop")}</p>}
    </ParamsInspector>
  );
}
