// The face-mosaic settings: the look of the covering, detection, output, and Copy and Export.
import { Copy, X } from "lucide-react";
import { desktop } from "../../commands";
import { SegmentedControl } from "../../components/SegmentedControl";
import { Select } from "../../components/Select";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { RunFooter, SaveSection } from "../shared/batch";
import { FieldRow, InspectorSection, ParamsInspector, Slider, Switch } from "../shared/controls";
import { pickImage } from "../shared/intake";
import { outputProblem } from "../shared/naming";
import { baseName } from "../../lib/paths";
import { keyNames, shortcutLabel } from "../../shell/platform";
import { usePlatform } from "../../shell/usePlatform";
import { SWATCHES, type MosaicParams, type OutputChoice, type Region } from "./state";
import { StickerPicker } from "./StickerPicker";
import type { FaceMosaicModel } from "./tool";
import { formatPercent } from "../../lib/format";

const percent = (v: number) => formatPercent(v * 100);

export interface InspectorProps {
  model: FaceMosaicModel;
  t: TranslateFn;
  regions: readonly Region[];
  copying: boolean;
  onCopy: () => void;
  onEditAll: (kind: "all" | "none" | "largest") => void;
  onHighRecall: (on: boolean) => void;
}

export function FaceMosaicInspector({ model, t, regions, copying, onCopy, onEditAll, onHighRecall }: InspectorProps) {
  const { params, running } = model;
  const platform = usePlatform();
  const set = (change: Partial<MosaicParams>) => model.setParams(change);
  // Blur reads best with a soft edge: feather 0 becomes 18 % on Blur, and back on leaving it.
  const setStyle = (style: MosaicParams["style"]) => {
    const feather =
      style === "blur" && params.featherRatio === 0 ? 0.18 : params.style === "blur" && style !== "blur" ? 0 : params.featherRatio;
    set({ style, featherRatio: feather });
  };
  const finished = model.items.filter((i) => i.status === "done" || i.status === "error").length;
  const autoCount = regions.filter((r) => r.source === "auto").length;
  const canExport = desktop && !running && model.toRun.length > 0 && outputProblem(model.output) === null;
  const pickSticker = async () => {
    const path = await pickImage({ title: t("faceMosaic.sticker.custom"), extensions: ["png", "webp"] });
    if (path) set({ customStickerPath: path });
  };
  const style = params.style;
  return (
    <ParamsInspector
      t={t}
      onReset={model.reset}
      disabled={running}
      footer={
        <>
          <div className="inspector-actions">
            <button
              type="button"
              className="button is-wide"
              title={`${t("faceMosaic.copyCurrent")} (${shortcutLabel("C", platform, { names: keyNames(t) })})`}
              disabled={!desktop || running || copying || model.items.length === 0}
              onClick={onCopy}
              data-action="copy"
            >
              <Copy size={14} /> {t("faceMosaic.copyShort")}
            </button>
          </div>
          <RunFooter
            t={t}
            running={running}
            cancelling={model.cancelling}
            canRun={canExport}
            actionText={model.toRun.length > 1 ? t("faceMosaic.exportCount", { count: model.toRun.length }) : t("faceMosaic.export")}
            runningText={t("faceMosaic.status.exporting", { done: finished, total: model.toRun.length })}
            onRun={() => void model.run()}
            onCancel={model.cancel}
            cancelTexts={{ cancel: t("settings.models.cancel"), cancelling: t("batch.cancelling") }}
          />
        </>
      }
    >
      <InspectorSection title={t("faceMosaic.style.label")}>
        <SegmentedControl
          id="mosaic-style"
          value={style}
          disabled={running}
          onChange={setStyle}
          options={(["mosaic", "blur", "solid", "sticker"] as const).map((value) => ({ value, label: t(`faceMosaic.style.${value}`) }))}
        />
        {style !== "sticker" && (
          <FieldRow label={t("faceMosaic.shape.label")}>
            <SegmentedControl
              id="mosaic-shape"
              value={params.shape}
              disabled={running}
              onChange={(shape) => set({ shape })}
              options={(["ellipse", "roundedRect", "rect"] as const).map((value) => ({ value, label: t(`faceMosaic.shape.${value}`) }))}
            />
          </FieldRow>
        )}
        {(style === "mosaic" || style === "blur") && (
          <>
            <FieldRow
              label={t(style === "mosaic" ? "faceMosaic.intensity.mosaic" : "faceMosaic.intensity.blur")}
              value={percent(params.intensity)}
            >
              <Slider
                value={params.intensity}
                min={0.05}
                max={1}
                step={0.05}
                disabled={running}
                onChange={(intensity) => set({ intensity })}
              />
            </FieldRow>
            <FieldRow label={t("faceMosaic.adaptiveScale")}>
              <Switch checked={params.adaptiveScale} disabled={running} onChange={(adaptiveScale) => set({ adaptiveScale })} />
            </FieldRow>
          </>
        )}
        {style === "solid" && (
          <FieldRow label={t("faceMosaic.solidColor")} value={params.color.toUpperCase()}>
            <div className="mosaic-swatches">
              {SWATCHES.map((color) => (
                <button
                  key={color}
                  type="button"
                  className="mosaic-swatch"
                  aria-pressed={params.color.toUpperCase() === color}
                  style={{ background: color }}
                  disabled={running}
                  onClick={() => set({ color })}
                />
              ))}
              <label className="mosaic-swatch is-picker" title={t("faceMosaic.customColor")}>
                <input
                  type="color"
                  value={params.color}
                  disabled={running}
                  onChange={(e) => set({ color: e.target.value.toUpperCase() })}
                />
              </label>
            </div>
          </FieldRow>
        )}
        {style === "sticker" && (
          <>
            <FieldRow label={t("faceMosaic.sticker.pick")}>
              <StickerPicker
                selected={params.customStickerPath ? null : params.stickerId}
                disabled={running}
                onPick={(id) => set({ stickerId: id, customStickerPath: null })}
              />
            </FieldRow>
            <div className="button-row">
              <button type="button" className="button is-small" disabled={running || !desktop} onClick={() => void pickSticker()}>
                {params.customStickerPath ? baseName(params.customStickerPath) : t("faceMosaic.sticker.custom")}
              </button>
              {params.customStickerPath && (
                <button
                  type="button"
                  className="icon-button"
                  aria-label={t("compress.removeTooltip")}
                  disabled={running}
                  onClick={() => set({ customStickerPath: null })}
                >
                  <X size={14} />
                </button>
              )}
            </div>
            <FieldRow label={t("faceMosaic.sticker.followRoll")}>
              <Switch checked={params.followFaceRoll} disabled={running} onChange={(followFaceRoll) => set({ followFaceRoll })} />
            </FieldRow>
          </>
        )}
        <FieldRow label={t("faceMosaic.padding")} value={formatPercent(params.paddingRatio * 100, 0, true)}>
          <Slider
            value={params.paddingRatio}
            min={-0.1}
            max={0.5}
            step={0.05}
            disabled={running}
            onChange={(paddingRatio) => set({ paddingRatio })}
          />
        </FieldRow>
        {style !== "sticker" && (
          <FieldRow label={t("faceMosaic.feather")} value={percent(params.featherRatio)}>
            <Slider
              value={params.featherRatio}
              min={0}
              max={0.4}
              step={0.02}
              disabled={running}
              onChange={(featherRatio) => set({ featherRatio })}
            />
          </FieldRow>
        )}
      </InspectorSection>
      <InspectorSection title={t("faceMosaic.group.detection")}>
        <FieldRow label={t("faceMosaic.sensitivity")} value={percent(params.minConfidence)}>
          <Slider
            id="mosaic-threshold"
            value={params.minConfidence}
            min={0.4}
            max={0.9}
            step={0.05}
            disabled={running}
            onChange={(minConfidence) => set({ minConfidence })}
          />
        </FieldRow>
        <FieldRow label={t("faceMosaic.highRecall")}>
          <Switch checked={params.highRecall} disabled={running} onChange={onHighRecall} />
        </FieldRow>
        <p className="field-hint">{t("faceMosaic.highRecallHint")}</p>
        <div className="button-row">
          <button type="button" className="button is-small" disabled={running || autoCount === 0} onClick={() => onEditAll("all")}>
            {t("faceMosaic.selectAll")}
          </button>
          <button type="button" className="button is-small" disabled={running || autoCount === 0} onClick={() => onEditAll("none")}>
            {t("faceMosaic.selectNone")}
          </button>
        </div>
        <button type="button" className="button is-small" disabled={running || autoCount < 2} onClick={() => onEditAll("largest")}>
          {t("faceMosaic.keepLargest")}
        </button>
      </InspectorSection>
      <InspectorSection title={t("crop.group.output")}>
        <FieldRow label={t("compress.col.format")}>
          <Select<OutputChoice>
            value={params.format}
            disabled={running}
            onChange={(format) => set({ format })}
            options={[
              { value: "original", label: t("crop.panel.formatOriginal") },
              { value: "jpeg", label: "JPEG" },
              { value: "png", label: "PNG" },
              { value: "webp", label: "WebP" },
            ]}
          />
        </FieldRow>
        {params.format !== "png" && (
          <FieldRow label={t("compress.panel.quality")} value={formatPercent(params.quality)}>
            <Slider value={params.quality} min={50} max={100} step={1} disabled={running} onChange={(quality) => set({ quality })} />
          </FieldRow>
        )}
      </InspectorSection>
      <SaveSection model={model} t={t} id="face-mosaic" title={t("compress.panel.save")} placeholder="-mosaic" suffixRequired />
      <p className="field-hint">{t("faceMosaic.privacyNote")}</p>
    </ParamsInspector>
  );
}
