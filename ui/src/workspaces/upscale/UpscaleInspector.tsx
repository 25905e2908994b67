// The upscale parameters: the scale with the selected item's output size, the model it runs on,
// the output format, quality and JPEG background, where to save and the suffix; the run button
// (or the model's download while it is missing) and cancel at the foot.
import { SegmentedControl } from "../../components/SegmentedControl";
import { desktop } from "../../commands";
import type { ModelStatus } from "../../commands/types";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatDimensions, formatPercent } from "../../lib/format";
import { ModelRunFooter, ToolModelRow } from "../../models/ToolModelRow";
import { SaveSection } from "../shared/batch";
import { ColorField } from "../shared/ColorField";
import { FieldRow, InspectorSection, ParamsInspector, Slider } from "../shared/controls";
import type { OutputChoice } from "../shared/formats";
import { isRunnable } from "../shared/items";
import { outputProblem } from "../shared/naming";
import { actionKey, expectedSize, type Scale, type UpscaleItem } from "./state";
import type { UpscaleModel } from "./tool";

export function UpscaleInspector({
  model,
  t,
  entry,
  ready,
  selected,
  onRun,
  onDownload,
}: {
  model: UpscaleModel;
  t: TranslateFn;
  entry: ModelStatus | null;
  ready: boolean;
  selected: UpscaleItem | null;
  onRun: () => void;
  onDownload: () => void;
}) {
  const { params, output, running } = model;
  const canRun = desktop && !running && model.items.some(isRunnable) && outputProblem(output) === null;
  const expected = selected ? expectedSize(selected, params.scale) : null;
  const png = params.outputFormat === "png";
  const jpeg = params.outputFormat === "jpeg";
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
          runningText={t("upscale.running")}
          onRun={onRun}
          onCancel={model.cancel}
        />
      }
    >
      <InspectorSection title={t("upscale.group.scale")}>
        <FieldRow label={t("tool.upscale.scale.label")}>
          <SegmentedControl<Scale>
            size="small"
            id="upscale-scale"
            ariaLabel={t("tool.upscale.scale.label")}
            value={params.scale}
            disabled={running}
            options={[
              { value: "2x", label: t("tool.upscale.scale.option.2x") },
              { value: "4x", label: t("tool.upscale.scale.option.4x") },
            ]}
            onChange={(scale) => model.setParams({ scale })}
          />
        </FieldRow>
        <p className="field-hint">{t(params.scale === "4x" ? "upscale.panel.scaleHint4x" : "upscale.panel.scaleHint2x")}</p>
        {selected && expected && (
          <FieldRow
            label={t("upscale.panel.previewDims")}
            value={
              <span className="is-mono dims-change" data-testid="upscale-preview-dims">
                <span>{formatDimensions(selected.width, selected.height)}</span> →{" "}
                <span>{formatDimensions(expected.width, expected.height)}</span>
              </span>
            }
          />
        )}
        {entry && <ToolModelRow entry={entry} t={t} disabled={running} onDownload={onDownload} />}
      </InspectorSection>
      <InspectorSection title={t("crop.group.output")}>
        <FieldRow label={t("crop.panel.format")}>
          <SegmentedControl<OutputChoice>
            size="small"
            id="upscale-format"
            ariaLabel={t("crop.panel.format")}
            value={params.outputFormat}
            disabled={running}
            options={[
              { value: "original", label: t("crop.panel.formatOriginal") },
              { value: "jpeg", label: "JPEG" },
              { value: "png", label: "PNG" },
              { value: "webp", label: "WebP" },
            ]}
            onChange={(outputFormat) => model.setParams({ outputFormat })}
          />
        </FieldRow>
        {params.outputFormat === "original" && <p className="field-hint">{t("crop.panel.formatOriginalHint")}</p>}
        <FieldRow
          label={t("convert.panel.quality")}
          htmlFor="upscale-quality"
          value={png ? t("convert.panel.lossless") : formatPercent(params.quality)}
        >
          <div className={png ? "is-dimmed" : undefined}>
            <Slider
              id="upscale-quality"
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
        <p className="field-hint">{t(png ? "convert.panel.losslessHint" : "crop.panel.qualityHint")}</p>
        {jpeg && (
          <FieldRow label={t("convert.panel.background")} value={params.background} htmlFor="upscale-background">
            <ColorField
              id="upscale-background"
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
        id="upscale"
        title={t("crop.group.save")}
        placeholder={t("upscale.panel.suffixPlaceholder")}
        suffixRequired
      />
      <p className="field-hint">{t("convert.panel.srgbMetadataNote")}</p>
      {!desktop && <p className="field-hint is-warning">{t("upscale.error.desktop")}</p>}
    </ParamsInspector>
  );
}
