// The outline settings: presets, subject and contour, the style's own controls, depth and shadow,
// canvas and background, and saving; copy and export (or cancel) at the foot.
import type { ReactNode } from "react";
import { SegmentedControl } from "../../components/SegmentedControl";
import { Select } from "../../components/Select";
import { Spinner } from "../../components/Spinner";
import { desktop } from "../../commands";
import type { ModelStatus } from "../../commands/types";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { ToolModelRow } from "../../models/ToolModelRow";
import { keyNames, shortcutLabel } from "../../shell/platform";
import { usePlatform } from "../../shell/usePlatform";
import { RunFooter, SaveSection } from "../shared/batch";
import { ColorField } from "../shared/ColorField";
import { FieldRow, InspectorSection, ParamsInspector, Slider, Switch } from "../shared/controls";
import { outputProblem } from "../shared/naming";
import { PRESETS, applyPreset, matchingPreset, type OutlineConfig, type OutlineStyle } from "./config";
import type { OutputFormat } from "./state";
import type { OutlineModel } from "./tool";
import { formatDecimal, formatPercent } from "../../lib/format";

interface Props {
  model: OutlineModel;
  t: TranslateFn;
  entry: ModelStatus | null;
  ready: boolean;
  selectedAlpha: boolean;
  reference: number;
  copying: boolean;
  canCopy: boolean;
  onCopy: () => void;
  onRun: () => void;
  onDownload: () => void;
  onPreset: (config: OutlineConfig) => void;
}

const percent = (v: number, signed = false) => formatPercent(Number((v * 100).toFixed(1)), 1, signed);

export function OutlineInspector(props: Props) {
  const { model, t, running } = { ...props, running: props.model.running };
  const c = model.params.config;
  const set = (change: Partial<OutlineConfig>) => model.setParams({ config: { ...c, ...change } });
  const setShadow = (change: Partial<OutlineConfig["shadow"]>) => set({ shadow: { ...c.shadow, ...change } });
  const setOffset = (change: Partial<OutlineConfig["offset"]>) => set({ offset: { ...c.offset, ...change } });
  const px = (v: number) => ` ≈ ${formatDecimal(Math.round(Math.abs(v) * props.reference))} px`;
  const ratio = (
    key: string,
    label: string,
    value: number,
    min: number,
    max: number,
    step: number,
    onChange: (v: number) => void,
    withPx = false,
    signed = false,
  ): ReactNode => (
    <FieldRow key={key} label={t(label)} htmlFor={`outline-${key}`} value={`${percent(value, signed)}${withPx ? px(value) : ""}`}>
      <Slider id={`outline-${key}`} label={t(label)} value={value} min={min} max={max} step={step} disabled={running} onChange={onChange} />
    </FieldRow>
  );
  const color = (key: string, label: string, value: string, onChange: (v: string) => void): ReactNode => (
    <FieldRow key={key} label={t(label)} htmlFor={`outline-${key}`}>
      <ColorField id={`outline-${key}`} value={value} onChange={onChange} disabled={running} pickLabel={t(label)} commitOnEnter />
    </FieldRow>
  );
  const toggle = (key: string, label: string, checked: boolean, onChange: (v: boolean) => void): ReactNode => (
    <FieldRow key={key} label={t(label)} htmlFor={`outline-${key}`}>
      <Switch id={`outline-${key}`} label={t(label)} checked={checked} disabled={running} onChange={onChange} />
    </FieldRow>
  );
  const platform = usePlatform();
  const active = matchingPreset(c);
  const transparent = c.backgroundMode === "transparent";
  const format: OutputFormat = transparent ? "png" : model.params.format;
  const canRun =
    desktop &&
    !running &&
    model.toRun.length > 0 &&
    props.ready &&
    outputProblem({ ...model.output, suffix: model.output.suffix || "-outline" }) === null;
  return (
    <ParamsInspector
      t={t}
      onReset={model.reset}
      disabled={running}
      footer={
        <>
          <div className="inspector-actions is-above">
            <button
              type="button"
              className="button is-wide"
              disabled={!props.canCopy}
              onClick={props.onCopy}
              data-action="copy"
              title={`${t("outline.action.copy")} (${shortcutLabel("C", platform, { names: keyNames(t) })})`}
            >
              {props.copying && <Spinner />}
              {t("outline.action.copy")}
            </button>
          </div>
          <RunFooter
            t={t}
            running={running}
            cancelling={model.cancelling}
            canRun={canRun}
            actionText={
              model.toRun.length > 1 ? t("outline.action.exportCount", { count: model.toRun.length }) : t("outline.action.exportSingle")
            }
            actionTitle={`${t("tool.outline.action")} (${shortcutLabel("↵", platform, { names: keyNames(t) })})`}
            runningText={t("outline.status.running")}
            onRun={props.onRun}
            onCancel={model.cancel}
            cancelTexts={{ cancel: t("outline.action.cancel"), cancelling: t("outline.action.cancelling") }}
          />
        </>
      }
    >
      {props.entry && <ToolModelRow entry={props.entry} t={t} disabled={running} onDownload={props.onDownload} optional={!c.autoCutout} />}
      <InspectorSection title={t("outline.group.presets")}>
        <div className="outline-presets">
          {PRESETS.map((p) => (
            <button
              key={p.id}
              type="button"
              className={`chip${active === p.id ? " is-active" : ""}`}
              disabled={running}
              data-preset={p.id}
              onClick={() => props.onPreset(applyPreset(c, p.id))}
            >
              {t(`outline.preset.${p.id}`)}
            </button>
          ))}
        </div>
      </InspectorSection>
      <InspectorSection title={t("outline.group.subject")}>
        {toggle("autoCutout", "outline.control.autoCutout", c.autoCutout, (v) => set({ autoCutout: v }))}
        {c.autoCutout && props.selectedAlpha && (
          <p className="field-hint">
            {t("outline.hint.alphaDetected")}{" "}
            <button type="button" className="link" onClick={() => set({ autoCutout: false })} disabled={running}>
              {t("outline.hint.useAlpha")}
            </button>
          </p>
        )}
        {toggle("denoise", "outline.control.denoise", c.denoise, (v) => set({ denoise: v }))}
        <FieldRow label={t("outline.control.smoothness")} htmlFor="outline-smoothness" value={formatPercent(c.smoothness * 100)}>
          <Slider
            id="outline-smoothness"
            label={t("outline.control.smoothness")}
            value={c.smoothness}
            min={0}
            max={1}
            step={0.01}
            disabled={running}
            onChange={(v) => set({ smoothness: v })}
          />
        </FieldRow>
      </InspectorSection>
      <InspectorSection title={t("outline.group.stroke")}>
        <SegmentedControl<OutlineStyle>
          ariaLabel={t("outline.group.stroke")}
          options={(["solid", "double", "dashed", "glow"] as const).map((value) => ({ value, label: t(`outline.style.${value}`) }))}
          value={c.style}
          onChange={(style) => set({ style })}
          disabled={running}
        />
        {c.style === "solid" && [
          ratio("width", "outline.control.width", c.widthRatio, 0.005, 0.12, 0.001, (v) => set({ widthRatio: v }), true),
          color("color", "outline.control.color", c.color, (v) => set({ color: v })),
          ratio("gap", "outline.control.gap", c.gapRatio, 0, 0.03, 0.001, (v) => set({ gapRatio: v }), true),
          <FieldRow key="feather" label={t("outline.control.feather")} value={formatPercent(c.featherRatio * 100)}>
            <Slider
              label={t("outline.control.feather")}
              value={c.featherRatio}
              min={0}
              max={0.2}
              step={0.01}
              disabled={running}
              onChange={(v) => set({ featherRatio: v })}
            />
          </FieldRow>,
        ]}
        {c.style === "double" && [
          ratio("innerWidth", "outline.control.innerWidth", c.widthRatio, 0.005, 0.12, 0.001, (v) => set({ widthRatio: v }), true),
          color("innerColor", "outline.control.innerColor", c.color, (v) => set({ color: v })),
          ratio(
            "outerWidth",
            "outline.control.outerWidth",
            c.outerWidthRatio,
            0.005,
            0.08,
            0.001,
            (v) => set({ outerWidthRatio: v }),
            true,
          ),
          color("outerColor", "outline.control.outerColor", c.outerColor, (v) => set({ outerColor: v })),
          ratio("gap", "outline.control.gap", c.gapRatio, 0, 0.03, 0.001, (v) => set({ gapRatio: v }), true),
        ]}
        {c.style === "dashed" && [
          ratio(
            "dashBaseWidth",
            "outline.control.dashBaseWidth",
            c.dashBaseWidthRatio,
            0,
            0.06,
            0.001,
            (v) => set({ dashBaseWidthRatio: v }),
            true,
          ),
          c.dashBaseWidthRatio > 0.0005 &&
            color("dashBaseColor", "outline.control.dashBaseColor", c.dashBaseColor, (v) => set({ dashBaseColor: v })),
          color("dashColor", "outline.control.dashColor", c.dashColor, (v) => set({ dashColor: v })),
          ratio("dashOffset", "outline.control.dashOffset", c.dashOffsetRatio, 0, 0.04, 0.001, (v) => set({ dashOffsetRatio: v }), true),
          ratio(
            "dashStroke",
            "outline.control.dashStroke",
            c.dashStrokeRatio,
            0.003,
            0.025,
            0.0005,
            (v) => set({ dashStrokeRatio: v }),
            true,
          ),
          ratio("dashLength", "outline.control.dashLength", c.dashLengthRatio, 0.01, 0.08, 0.001, (v) => set({ dashLengthRatio: v }), true),
          ratio("dashGap", "outline.control.dashGap", c.dashGapRatio, 0.008, 0.06, 0.001, (v) => set({ dashGapRatio: v }), true),
        ]}
        {c.style === "glow" && [
          color("glowColor", "outline.control.glowColor", c.color, (v) => set({ color: v })),
          ratio("glowRadius", "outline.control.glowRadius", c.glowRadiusRatio, 0.01, 0.15, 0.002, (v) => set({ glowRadiusRatio: v }), true),
          <FieldRow key="glowIntensity" label={t("outline.control.glowIntensity")} value={formatPercent(c.glowIntensity * 100)}>
            <Slider
              label={t("outline.control.glowIntensity")}
              value={c.glowIntensity}
              min={0.2}
              max={1}
              step={0.02}
              disabled={running}
              onChange={(v) => set({ glowIntensity: v })}
            />
          </FieldRow>,
          toggle("glowCoreEdge", "outline.control.glowCoreEdge", c.glowCoreEdge, (v) => set({ glowCoreEdge: v })),
        ]}
      </InspectorSection>
      <InspectorSection title={t("outline.group.depth")}>
        {toggle("shadow", "outline.control.shadow", c.shadow.enabled, (v) => setShadow({ enabled: v }))}
        {c.shadow.enabled && [
          <FieldRow key="angle" label={t("outline.control.shadowAngle")} value={`${Math.round(c.shadow.angleDeg)}°`}>
            <Slider
              label={t("outline.control.shadowAngle")}
              value={c.shadow.angleDeg}
              min={0}
              max={360}
              step={5}
              disabled={running}
              onChange={(v) => setShadow({ angleDeg: v })}
            />
          </FieldRow>,
          ratio("shadowDistance", "outline.control.shadowDistance", c.shadow.distanceRatio, 0, 0.08, 0.001, (v) =>
            setShadow({ distanceRatio: v }),
          ),
          ratio("shadowBlur", "outline.control.shadowBlur", c.shadow.blurRatio, 0, 0.1, 0.001, (v) => setShadow({ blurRatio: v })),
          <FieldRow key="opacity" label={t("outline.control.shadowOpacity")} value={formatPercent(c.shadow.opacity * 100)}>
            <Slider
              label={t("outline.control.shadowOpacity")}
              value={c.shadow.opacity}
              min={0}
              max={1}
              step={0.01}
              disabled={running}
              onChange={(v) => setShadow({ opacity: v })}
            />
          </FieldRow>,
          color("shadowColor", "outline.control.shadowColor", c.shadow.color, (v) => setShadow({ color: v })),
        ]}
        {toggle("offset", "outline.control.offset", c.offset.enabled, (v) => setOffset({ enabled: v }))}
        {c.offset.enabled && [
          ratio(
            "offsetX",
            "outline.control.offsetX",
            c.offset.offsetXRatio,
            -0.08,
            0.08,
            0.002,
            (v) => setOffset({ offsetXRatio: v }),
            false,
            true,
          ),
          ratio(
            "offsetY",
            "outline.control.offsetY",
            c.offset.offsetYRatio,
            -0.08,
            0.08,
            0.002,
            (v) => setOffset({ offsetYRatio: v }),
            false,
            true,
          ),
          color("offsetColor", "outline.control.offsetColor", c.offset.color, (v) => setOffset({ color: v })),
        ]}
      </InspectorSection>
      <InspectorSection title={t("outline.group.canvas")}>
        <FieldRow label={t("outline.control.canvasMode")}>
          <SegmentedControl
            ariaLabel={t("outline.control.canvasMode")}
            options={[
              { value: "autoPad" as const, label: t("outline.canvas.autoPad") },
              { value: "keepOriginal" as const, label: t("outline.canvas.keepOriginal") },
            ]}
            value={c.canvasMode}
            onChange={(canvasMode) => set({ canvasMode })}
            disabled={running}
          />
        </FieldRow>
        {c.canvasMode === "autoPad" &&
          ratio("extraPadding", "outline.control.extraPadding", c.extraPaddingRatio, 0, 0.1, 0.005, (v) => set({ extraPaddingRatio: v }))}
        <FieldRow label={t("outline.control.backgroundMode")}>
          <SegmentedControl
            ariaLabel={t("outline.control.backgroundMode")}
            options={[
              { value: "transparent" as const, label: t("outline.bg.transparent") },
              { value: "solid" as const, label: t("outline.bg.solid") },
            ]}
            value={c.backgroundMode}
            onChange={(backgroundMode) => set({ backgroundMode })}
            disabled={running}
          />
        </FieldRow>
        {!transparent && color("backgroundColor", "outline.control.backgroundColor", c.backgroundColor, (v) => set({ backgroundColor: v }))}
      </InspectorSection>
      <SaveSection model={model} t={t} id="outline" title={t("compress.group.save")} placeholder="-outline" suffixRequired={false}>
        <FieldRow label={t("convert.panel.format")}>
          <Select<OutputFormat>
            id="outline-format"
            ariaLabel={t("convert.panel.format")}
            options={[
              { value: "png", label: t("pipeline.output.format.png") },
              { value: "jpeg", label: "JPEG" },
              { value: "webp", label: "WebP" },
            ]}
            value={format}
            onChange={(value) => model.setParams({ format: value })}
            // A transparent sticker is always lossless PNG.
            disabled={running || transparent}
          />
        </FieldRow>
        {transparent && <p className="field-hint">{t("outline.format.pngLocked")}</p>}
        {format !== "png" && (
          <FieldRow label={t("compress.panel.quality")} value={formatPercent(model.params.quality)}>
            <Slider
              label={t("compress.panel.quality")}
              value={model.params.quality}
              min={60}
              max={100}
              step={1}
              disabled={running}
              onChange={(v) => model.setParams({ quality: v })}
            />
          </FieldRow>
        )}
      </SaveSection>
    </ParamsInspector>
  );
}
