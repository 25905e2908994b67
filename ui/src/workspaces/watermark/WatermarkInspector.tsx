// The watermark parameters: the mark (text with its font and colour, or a picture), its place,
// size, rotation and opacity; the output format; where to save; the run button and cancel.
import { ImagePlus } from "lucide-react";
import { SegmentedControl } from "../../components/SegmentedControl";
import { assetUrl, desktop, probeImages } from "../../commands";
import type { SystemFont } from "../../commands/types";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { baseName } from "../../lib/paths";
import { notify } from "../../shell/toast";
import { FieldRow, InspectorSection, ParamsInspector, Slider, TextInput } from "../shared/controls";
import { BACKGROUND_SWATCHES, formatLabel } from "../shared/formats";
import { pickImage } from "../shared/intake";
import { isRunnable } from "../shared/items";
import { outputProblem } from "../shared/naming";
import { RunFooter, SaveSection } from "../shared/batch";
import { AnchorGrid, ColorField, NumberField } from "./fields";
import { FontPicker } from "./FontPicker";
import {
  RANGES,
  ROTATION_PRESETS,
  TEXT_SWATCHES,
  WATERMARK_EXTENSIONS,
  actionLabelKey,
  convertSize,
  outputFormatOf,
  referenceSide,
  sizeForNewPicture,
  usableWatermark,
  type OutputChoice,
  type WatermarkParams,
} from "./state";
import type { WatermarkModel } from "./tool";
import { formatPercent } from "../../lib/format";

function sliderRange(p: WatermarkParams) {
  if (p.sizeMode === "percent") return { min: 1, max: p.kind === "text" ? 50 : 100 };
  return { min: 8, max: p.kind === "text" ? 300 : 800 };
}

export function WatermarkInspector({
  model,
  fonts,
  t,
  onRun,
}: {
  model: WatermarkModel;
  fonts: readonly SystemFont[];
  t: TranslateFn;
  onRun: () => void;
}) {
  const { params: p, output, running } = model;
  const set = (change: Partial<WatermarkParams>) => model.setParams(change);
  const canRun = desktop && !running && model.items.some(isRunnable) && outputProblem(output) === null && usableWatermark(p);
  const anyJpeg = model.items.some((item) => outputFormatOf(item.format, p.outputFormat) === "jpeg");
  const range = sliderRange(p);
  const fieldRange = p.sizeMode === "percent" ? RANGES.percent : RANGES.px;

  const choosePicture = async () => {
    try {
      const path = await pickImage({
        title: t("watermark.panel.imagePick"),
        filterName: t("dialog.imageFilter"),
        extensions: WATERMARK_EXTENSIONS,
      });
      if (!path) return;
      const [probe] = await probeImages([path]);
      let width = probe?.width ?? 0,
        height = probe?.height ?? 0;
      const src = assetUrl(path);
      if (width === 0 || height === 0) {
        const image = new Image();
        image.src = src;
        await image.decode().catch(() => undefined);
        width = image.naturalWidth;
        height = image.naturalHeight;
      }
      set({ kind: "image", image: { path, name: probe?.name ?? baseName(path), src, width, height }, size: sizeForNewPicture(p, width) });
    } catch (error) {
      notify.error(t("toast.openFailed"), { description: String(error) });
    }
  };

  return (
    <ParamsInspector
      t={t}
      onReset={model.reset}
      disabled={running}
      footer={
        <RunFooter
          t={t}
          running={model.running}
          cancelling={model.cancelling}
          canRun={canRun}
          onRun={onRun}
          onCancel={model.cancel}
          actionText={t(actionLabelKey(model.items))}
          runningText={t("watermark.running")}
        />
      }
    >
      <InspectorSection title={t("watermark.group.settings")}>
        <FieldRow label={t("watermark.panel.type")}>
          <SegmentedControl
            size="small"
            id="watermark-kind"
            value={p.kind}
            disabled={running}
            ariaLabel={t("watermark.panel.type")}
            onChange={(kind) => set({ kind })}
            options={[
              { value: "text", label: t("watermark.panel.type.text") },
              { value: "image", label: t("watermark.panel.type.image") },
            ]}
          />
        </FieldRow>
        {p.kind === "text" ? (
          <>
            <TextInput
              id="watermark-text"
              label={t("watermark.panel.textPlaceholder")}
              value={p.text}
              disabled={running}
              placeholder={t("watermark.panel.textPlaceholder")}
              invalid={p.text.trim() === ""}
              onChange={(text) => set({ text })}
            />
            <FieldRow label={t("watermark.panel.font")}>
              <FontPicker fonts={fonts} value={p.fontFamily} disabled={running} t={t} onChange={(fontFamily) => set({ fontFamily })} />
            </FieldRow>
          </>
        ) : (
          <div className="watermark-picture-row" data-testid="watermark-picture">
            {p.image ? (
              <>
                <img src={p.image.src} alt="" className="watermark-picture-thumb" />
                <span className="watermark-picture-name">
                  {p.image.name}
                  <small>
                    {p.image.width} × {p.image.height}
                  </small>
                </span>
                <button
                  type="button"
                  className="button is-small"
                  disabled={running}
                  onClick={() => void choosePicture()}
                  data-action="replace-picture"
                >
                  {t("watermark.panel.imageReplace")}
                </button>
                <button
                  type="button"
                  className="button is-small"
                  disabled={running}
                  onClick={() => set({ image: null })}
                  data-action="clear-picture"
                >
                  {t("watermark.panel.imageClear")}
                </button>
              </>
            ) : (
              <button
                type="button"
                className="button is-wide"
                disabled={running || !desktop}
                onClick={() => void choosePicture()}
                data-action="pick-picture"
              >
                <ImagePlus size={14} />
                {t("watermark.panel.imagePick")}
              </button>
            )}
            <p className="field-hint">{t("watermark.panel.imageHint")}</p>
          </div>
        )}
        <FieldRow label={t("watermark.panel.position")}>
          <SegmentedControl
            size="small"
            id="watermark-position"
            value={p.position}
            disabled={running}
            ariaLabel={t("watermark.panel.position")}
            onChange={(position) => set({ position })}
            options={[
              { value: "fixed", label: t("watermark.panel.position.fixed") },
              { value: "tile", label: t("watermark.panel.position.tile") },
            ]}
          />
        </FieldRow>
        {p.position === "fixed" ? (
          <>
            <FieldRow label={t("watermark.panel.anchor")}>
              <AnchorGrid value={p.anchor} disabled={running} label={t("watermark.panel.anchor")} onChange={(anchor) => set({ anchor })} />
            </FieldRow>
            {p.anchor !== "center" && (
              <FieldRow label={t("watermark.panel.margin")} value={`${p.margin} px`} htmlFor="watermark-margin">
                <NumberField
                  id="watermark-margin"
                  label={t("watermark.panel.margin")}
                  value={p.margin}
                  {...RANGES.margin}
                  disabled={running}
                  suffix="px"
                  onChange={(margin) => set({ margin })}
                />
              </FieldRow>
            )}
          </>
        ) : (
          (["gapX", "gapY"] as const).map((key) => (
            <FieldRow key={key} label={t(`watermark.panel.${key}`)} value={`${p[key]} px`} htmlFor={`watermark-${key}`}>
              <Slider
                label={t(`watermark.panel.${key}`)}
                value={Math.min(500, p[key])}
                min={0}
                max={500}
                disabled={running}
                onChange={(v) => set({ [key]: v })}
              />
              <NumberField
                id={`watermark-${key}`}
                label={t(`watermark.panel.${key}`)}
                value={p[key]}
                {...RANGES.gap}
                disabled={running}
                suffix="px"
                onChange={(v) => set({ [key]: v })}
              />
            </FieldRow>
          ))
        )}
        <FieldRow
          label={t("watermark.panel.size")}
          htmlFor="watermark-size"
          value={
            <SegmentedControl
              size="small"
              id="watermark-size-mode"
              value={p.sizeMode}
              disabled={running}
              ariaLabel={t("watermark.panel.size")}
              onChange={(sizeMode) => set({ sizeMode, size: convertSize(p.size, p.sizeMode, sizeMode, referenceSide(model.items)) })}
              options={[
                { value: "percent", label: "%" },
                { value: "px", label: "px" },
              ]}
            />
          }
        >
          <Slider
            label={t("watermark.panel.size")}
            value={Math.min(range.max, Math.max(range.min, p.size))}
            {...range}
            disabled={running}
            onChange={(size) => set({ size })}
          />
          <NumberField
            id="watermark-size"
            label={t("watermark.panel.size")}
            value={p.size}
            {...fieldRange}
            disabled={running}
            suffix={p.sizeMode === "percent" ? "%" : "px"}
            onChange={(size) => set({ size })}
          />
        </FieldRow>
        <p className="field-hint">{t(p.sizeMode === "percent" ? "watermark.panel.sizePercentHint" : "watermark.panel.sizeHint")}</p>
        <FieldRow label={t("watermark.panel.rotation")} value={`${p.rotation}°`}>
          <Slider
            label={t("watermark.panel.rotation")}
            value={p.rotation}
            {...RANGES.rotation}
            step={1}
            disabled={running}
            onChange={(rotation) => set({ rotation })}
          />
          <div className="button-row">
            {ROTATION_PRESETS.map((rotation) => (
              <button
                key={rotation}
                type="button"
                className="button is-small"
                disabled={running}
                data-rotation={rotation}
                onClick={() => set({ rotation })}
              >
                {rotation}°
              </button>
            ))}
          </div>
        </FieldRow>
        <FieldRow label={t("watermark.panel.opacity")} value={formatPercent(p.opacity)}>
          <Slider
            label={t("watermark.panel.opacity")}
            value={p.opacity}
            {...RANGES.opacity}
            disabled={running}
            onChange={(opacity) => set({ opacity })}
          />
        </FieldRow>
        {p.kind === "text" && (
          <FieldRow label={t("watermark.panel.color")} htmlFor="watermark-color">
            <ColorField
              id="watermark-color"
              label={t("watermark.panel.color")}
              pickLabel={t("watermark.panel.colorPick")}
              value={p.color}
              swatches={TEXT_SWATCHES}
              disabled={running}
              onChange={(color) => set({ color })}
            />
          </FieldRow>
        )}
      </InspectorSection>
      <InspectorSection title={t("watermark.group.output")}>
        <FieldRow label={t("watermark.panel.format")}>
          <SegmentedControl
            size="small"
            id="watermark-format"
            value={p.outputFormat}
            disabled={running}
            ariaLabel={t("watermark.panel.format")}
            onChange={(outputFormat: OutputChoice) => set({ outputFormat })}
            options={(["original", "jpeg", "png", "webp"] as const).map((value) => ({
              value,
              label: value === "original" ? t("watermark.panel.formatOriginal") : formatLabel(value),
            }))}
          />
        </FieldRow>
        {p.outputFormat !== "png" && (
          <FieldRow label={t("compress.panel.quality")} value={`${p.quality}`}>
            <Slider
              label={t("compress.panel.quality")}
              value={p.quality}
              {...RANGES.quality}
              disabled={running}
              onChange={(quality) => set({ quality })}
            />
          </FieldRow>
        )}
        {anyJpeg && (
          <FieldRow label={t("watermark.panel.background")} htmlFor="watermark-background">
            <ColorField
              id="watermark-background"
              label={t("watermark.panel.background")}
              pickLabel={t("watermark.panel.background")}
              value={p.background}
              swatches={BACKGROUND_SWATCHES}
              disabled={running}
              onChange={(background) => set({ background })}
            />
          </FieldRow>
        )}
      </InspectorSection>
      <SaveSection
        model={model}
        t={t}
        id="watermark"
        title={t("watermark.group.save")}
        placeholder={t("watermark.panel.suffixPlaceholder")}
        suffixRequired
      />
      <p className="field-hint">{t("watermark.panel.srgbMetadataNote")}</p>
      {!desktop && <p className="field-hint">{t("watermark.error.desktop")}</p>}
    </ParamsInspector>
  );
}
