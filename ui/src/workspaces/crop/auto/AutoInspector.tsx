// The automatic mode's parameters: framing (strategy, target, margin, edge overflow), output and
// save; the run button (or the model's download while no detector is there) and cancel at the foot.
import { ArrowLeftRight } from "lucide-react";
import { SegmentedControl } from "../../../components/SegmentedControl";
import { desktop } from "../../../commands";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { DownloadModelFooter } from "../../../models/ToolModelRow";
import { RunFooter, SaveSection } from "../../shared/batch";
import { FieldRow, InspectorSection, ParamsInspector, Slider, Switch } from "../../shared/controls";
import { isRunnable } from "../../shared/items";
import { outputProblem } from "../../shared/naming";
import { NumberField, OutputSection } from "../controls";
import { PIXEL_RANGE } from "../state";
import { padsCanvas } from "./planner";
import { outputTraits, type AutoParams } from "./tool";
import type { AutoModel } from "./useAutoCrop";

const SIZE_PRESETS = [
  [800, 800],
  [1200, 1200],
  [1200, 1600],
  [1080, 1350],
  [1920, 1080],
  [1080, 1920],
] as const;
const RATIO_PRESETS = [
  [1, 1],
  [4, 5],
  [3, 4],
  [4, 3],
  [16, 9],
  [9, 16],
] as const;
const RATIO_RANGE = { min: 1, max: 99 } as const;
const MARGIN_PX_RANGE = { min: 0, max: 2000 } as const;

function marginHint(p: AutoParams, t: TranslateFn): string {
  const margin = Math.round(p.marginPercent);
  if (p.sizeKind === "fitContent") {
    return p.marginUnit === "px"
      ? t("crop.auto.marginFitPxHint", { px: Math.round(p.marginPx) })
      : t("crop.auto.marginFitPercentHint", { margin });
  }
  return t("crop.auto.marginHint", { margin, subject: Math.max(10, 100 - 2 * margin) });
}

function Framing({
  p,
  set,
  t,
  disabled,
  canBeTransparent,
}: {
  p: AutoParams;
  set: (c: Partial<AutoParams>) => void;
  t: TranslateFn;
  disabled: boolean;
  canBeTransparent: boolean;
}) {
  const margins = p.strategy === "fitSubject" || p.sizeKind === "fitContent";
  return (
    <InspectorSection title={t("crop.auto.group.framing")}>
      <FieldRow label={t("crop.auto.strategy")}>
        <SegmentedControl
          size="small"
          id="auto-strategy"
          value={p.strategy}
          disabled={disabled}
          ariaLabel={t("crop.auto.strategy")}
          onChange={(strategy) =>
            set(strategy === "smartCover" && p.sizeKind === "fitContent" ? { strategy, sizeKind: "fixedSize" } : { strategy })
          }
          options={(["fitSubject", "smartCover"] as const).map((value) => ({ value, label: t(`crop.auto.strategy.${value}`) }))}
        />
      </FieldRow>
      <p className="field-hint">
        {t(p.strategy === "fitSubject" ? "crop.auto.strategy.fitSubjectHint" : "crop.auto.strategy.smartCoverHint")}
      </p>
      <FieldRow label={t("crop.auto.sizeMode")}>
        <SegmentedControl
          size="small"
          id="auto-size-kind"
          value={p.sizeKind}
          disabled={disabled}
          ariaLabel={t("crop.auto.sizeMode")}
          onChange={(sizeKind) => set(sizeKind === "fitContent" ? { sizeKind, strategy: "fitSubject" } : { sizeKind })}
          options={(["fixedSize", "fixedRatio", "fitContent"] as const).map((value) => ({
            value,
            label: t(`crop.auto.sizeMode.${value}`),
          }))}
        />
      </FieldRow>
      {p.sizeKind === "fixedSize" && (
        <>
          <div className="field-pair">
            <NumberField
              id="auto-width"
              label="W"
              prefix="W"
              unit="px"
              value={p.width}
              range={PIXEL_RANGE}
              disabled={disabled}
              onChange={(width) => set({ width })}
            />
            <button
              type="button"
              className="icon-button"
              aria-label={t("crop.panel.swapDimensions")}
              disabled={disabled}
              onClick={() => set({ width: p.height, height: p.width })}
            >
              <ArrowLeftRight size={14} />
            </button>
            <NumberField
              id="auto-height"
              label="H"
              prefix="H"
              unit="px"
              value={p.height}
              range={PIXEL_RANGE}
              disabled={disabled}
              onChange={(height) => set({ height })}
            />
          </div>
          <div className="button-row is-wrapped">
            {SIZE_PRESETS.map(([width, height]) => (
              <button
                key={`${width}x${height}`}
                type="button"
                className="button is-small"
                disabled={disabled}
                data-preset={`${width}x${height}`}
                aria-pressed={p.width === width && p.height === height}
                onClick={() => set({ width, height })}
              >{`${width}×${height}`}</button>
            ))}
          </div>
        </>
      )}
      {p.sizeKind === "fixedRatio" && (
        <>
          <div className="button-row is-wrapped">
            {RATIO_PRESETS.map(([ratioW, ratioH]) => (
              <button
                key={`${ratioW}:${ratioH}`}
                type="button"
                className="button is-small"
                disabled={disabled}
                data-ratio={`${ratioW}:${ratioH}`}
                aria-pressed={p.ratioW === ratioW && p.ratioH === ratioH}
                onClick={() => set({ ratioW, ratioH })}
              >{`${ratioW}:${ratioH}`}</button>
            ))}
          </div>
          <div className="field-pair">
            <NumberField
              id="auto-ratio-w"
              label="W"
              value={p.ratioW}
              range={RATIO_RANGE}
              disabled={disabled}
              onChange={(ratioW) => set({ ratioW })}
            />
            <span>:</span>
            <NumberField
              id="auto-ratio-h"
              label="H"
              value={p.ratioH}
              range={RATIO_RANGE}
              disabled={disabled}
              onChange={(ratioH) => set({ ratioH })}
            />
          </div>
        </>
      )}
      {margins && (
        <FieldRow
          label={t("crop.auto.margin")}
          value={p.sizeKind === "fitContent" && p.marginUnit === "px" ? `${p.marginPx} px` : `${Math.round(p.marginPercent)}%`}
        >
          {p.sizeKind === "fitContent" && (
            <SegmentedControl
              size="small"
              id="auto-margin-unit"
              value={p.marginUnit}
              disabled={disabled}
              ariaLabel={t("crop.auto.margin")}
              onChange={(marginUnit) => set({ marginUnit })}
              options={(["percent", "px"] as const).map((value) => ({ value, label: t(`crop.auto.marginUnit.${value}`) }))}
            />
          )}
          {p.sizeKind === "fitContent" && p.marginUnit === "px" ? (
            <NumberField
              id="auto-margin-px"
              label={t("crop.auto.margin")}
              unit="px"
              value={p.marginPx}
              range={MARGIN_PX_RANGE}
              disabled={disabled}
              onChange={(marginPx) => set({ marginPx })}
            />
          ) : (
            <Slider
              id="auto-margin"
              label={t("crop.auto.margin")}
              value={p.marginPercent}
              min={0}
              max={40}
              step={1}
              disabled={disabled}
              onChange={(marginPercent) => set({ marginPercent })}
            />
          )}
          <p className="field-hint">{marginHint(p, t)}</p>
        </FieldRow>
      )}
      {margins && (
        <>
          <FieldRow label={t("crop.auto.overflow")}>
            <SegmentedControl
              size="small"
              id="auto-overflow"
              value={p.overflow}
              disabled={disabled}
              ariaLabel={t("crop.auto.overflow")}
              onChange={(overflow) => set({ overflow })}
              options={(["clampInside", "padCanvas"] as const).map((value) => ({ value, label: t(`crop.auto.overflow.${value}`) }))}
            />
          </FieldRow>
          <p className="field-hint">
            {t(p.overflow === "clampInside" ? "crop.auto.overflow.clampInsideHint" : "crop.auto.overflow.padCanvasHint")}
          </p>
          {padsCanvas(p) && canBeTransparent && (
            <div className="field-row-inline">
              <label htmlFor="auto-transparent-pad">{t("crop.panel.transparentPad")}</label>
              <Switch
                id="auto-transparent-pad"
                label={t("crop.panel.transparentPad")}
                checked={p.transparentPad}
                disabled={disabled}
                onChange={(transparentPad) => set({ transparentPad })}
              />
            </div>
          )}
        </>
      )}
      {p.sizeKind === "fixedSize" && (
        <div className="field-row-inline">
          <label htmlFor="auto-no-upscale">{t("crop.panel.withoutEnlargement")}</label>
          <Switch
            id="auto-no-upscale"
            label={t("crop.panel.withoutEnlargement")}
            checked={p.withoutEnlargement}
            disabled={disabled}
            onChange={(withoutEnlargement) => set({ withoutEnlargement })}
          />
        </div>
      )}
    </InspectorSection>
  );
}

export function AutoInspector({
  model,
  t,
  detectorReady,
  onDownload,
}: {
  model: AutoModel;
  t: TranslateFn;
  detectorReady: boolean;
  onDownload: () => void;
}) {
  const { params: p, output, running } = model;
  const runnable = model.items.filter(isRunnable);
  const allDone = runnable.length > 0 && runnable.every((item) => item.status === "done");
  const toRun = allDone ? runnable.length : runnable.filter((item) => item.status !== "done").length;
  const action = allDone ? t("crop.auto.actionAgain") : t("crop.auto.action");
  const canRun = desktop && !running && runnable.length > 0 && outputProblem(output) === null;
  const { png, canBeTransparent, jpeg } = outputTraits(p, runnable);
  // Opaque padding takes the colour field first; else a JPEG output needs it for transparent sources.
  const opaquePad = padsCanvas(p) && (!p.transparentPad || !canBeTransparent);
  const jpegBackground = jpeg && runnable.some((i) => i.hasAlpha);
  return (
    <ParamsInspector
      t={t}
      onReset={model.reset}
      disabled={running}
      footer={
        desktop && !detectorReady && !running ? (
          <DownloadModelFooter label={t("crop.auto.engine.downloadModel")} onClick={onDownload} />
        ) : (
          <RunFooter
            t={t}
            running={running}
            cancelling={model.cancelling}
            canRun={canRun}
            actionText={toRun > 0 ? `${action} (${toRun})` : action}
            runningText={t("crop.running")}
            onRun={() => void model.run()}
            onCancel={model.cancel}
          />
        )
      }
    >
      <Framing p={p} set={model.setParams} t={t} disabled={running} canBeTransparent={canBeTransparent} />
      <OutputSection
        id="auto"
        t={t}
        values={p}
        png={png}
        noteForPng
        disabled={running}
        showBackground={opaquePad || jpegBackground}
        backgroundLabel={opaquePad ? t("crop.panel.padBackground") : undefined}
        onChange={model.setParams}
      />
      <SaveSection model={model} t={t} id="auto" title={t("compress.group.save")} placeholder="-autocrop" suffixRequired />
      {!desktop && <p className="field-hint is-error">{t("crop.error.desktop")}</p>}
    </ParamsInspector>
  );
}
