// The batch parameters: the resize mode and its size, fit and anchor, enlargement, the output
// format and where to save; the run button and cancel at the foot.
import { ArrowLeftRight } from "lucide-react";
import { SegmentedControl } from "../../components/SegmentedControl";
import { desktop } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { FieldRow, InspectorSection, ParamsInspector, Switch } from "../shared/controls";
import { isRunnable, runLabelKey } from "../shared/items";
import { outputProblem } from "../shared/naming";
import { RunFooter, SaveSection } from "../shared/batch";
import { ColorField, NumberField, OutputSection } from "./controls";
import { ANCHORS, FIXED_PRESETS, PERCENT_RANGE, PIXEL_RANGE, SCALE_PRESETS, type BatchParams, type CropItem } from "./state";
import type { CropBatchModel } from "./tool";
import { formatPercent } from "../../lib/format";

const actionKey = (items: readonly CropItem[]) => runLabelKey(items.filter(isRunnable), "tool.crop.action", "crop.rerun");

function SizeGroup({ p, set, t, disabled }: { p: BatchParams; set: (c: Partial<BatchParams>) => void; t: TranslateFn; disabled: boolean }) {
  const jpeg = p.outputFormat === "jpeg";
  const pad = p.modeKind === "fixed" && p.fit === "contain";
  return (
    <InspectorSection title={t("crop.group.size")}>
      <FieldRow label={t("crop.panel.mode")}>
        <SegmentedControl
          size="small"
          id="crop-mode-kind"
          value={p.modeKind}
          disabled={disabled}
          ariaLabel={t("crop.panel.mode")}
          onChange={(modeKind) => set({ modeKind })}
          options={(["scale", "edge", "fixed"] as const).map((value) => ({ value, label: t(`crop.panel.mode.${value}`) }))}
        />
      </FieldRow>
      {p.modeKind === "scale" && (
        <FieldRow label={t("crop.panel.percent")} value={formatPercent(p.scalePercent)} htmlFor="crop-percent">
          <NumberField
            id="crop-percent"
            label={t("crop.panel.percent")}
            unit="%"
            value={p.scalePercent}
            range={PERCENT_RANGE}
            disabled={disabled}
            onChange={(scalePercent) => set({ scalePercent })}
          />
          <div className="button-row">
            {SCALE_PRESETS.map((v) => (
              <button
                key={v}
                type="button"
                className="button is-small"
                aria-pressed={p.scalePercent === v}
                disabled={disabled}
                onClick={() => set({ scalePercent: v })}
              >
                {v}%
              </button>
            ))}
          </div>
          <p className="field-hint">{t("crop.panel.percentHint")}</p>
        </FieldRow>
      )}
      {p.modeKind === "edge" && (
        <>
          <FieldRow label={t("crop.panel.edgeTarget")}>
            <SegmentedControl
              size="small"
              id="crop-edge"
              value={p.edgeTarget}
              disabled={disabled}
              ariaLabel={t("crop.panel.edgeTarget")}
              onChange={(edgeTarget) => set({ edgeTarget })}
              options={(["width", "height", "long", "short"] as const).map((value) => ({ value, label: t(`crop.panel.edge.${value}`) }))}
            />
          </FieldRow>
          <FieldRow label={t("crop.panel.edgePixels")} value={`${p.edgePixels} px`} htmlFor="crop-edge-pixels">
            <NumberField
              id="crop-edge-pixels"
              label={t("crop.panel.edgePixels")}
              unit="px"
              value={p.edgePixels}
              range={PIXEL_RANGE}
              disabled={disabled}
              onChange={(edgePixels) => set({ edgePixels })}
            />
            <p className="field-hint">{t("crop.panel.edgeHint")}</p>
          </FieldRow>
        </>
      )}
      {p.modeKind === "fixed" && (
        <>
          <FieldRow label={t("crop.panel.dimensions")} value={`${p.fixedWidth} × ${p.fixedHeight}`}>
            <div className="button-row">
              <NumberField
                id="crop-fixed-width"
                label={t("crop.panel.width")}
                prefix={t("crop.panel.width")}
                unit="px"
                value={p.fixedWidth}
                range={PIXEL_RANGE}
                disabled={disabled}
                onChange={(fixedWidth) => set({ fixedWidth })}
              />
              <button
                type="button"
                className="icon-button"
                aria-label={t("crop.panel.swapDimensions")}
                disabled={disabled}
                onClick={() => set({ fixedWidth: p.fixedHeight, fixedHeight: p.fixedWidth })}
              >
                <ArrowLeftRight size={14} />
              </button>
              <NumberField
                id="crop-fixed-height"
                label={t("crop.panel.height")}
                prefix={t("crop.panel.height")}
                unit="px"
                value={p.fixedHeight}
                range={PIXEL_RANGE}
                disabled={disabled}
                onChange={(fixedHeight) => set({ fixedHeight })}
              />
            </div>
            <div className="button-row">
              {FIXED_PRESETS.map(([w, h]) => (
                <button
                  key={`${w}x${h}`}
                  type="button"
                  className="button is-small"
                  disabled={disabled}
                  aria-pressed={p.fixedWidth === w && p.fixedHeight === h}
                  onClick={() => set({ fixedWidth: w, fixedHeight: h })}
                >
                  {`${w}×${h}`}
                </button>
              ))}
            </div>
          </FieldRow>
          <FieldRow label={t("crop.panel.fit")}>
            <SegmentedControl
              size="small"
              id="crop-fit"
              value={p.fit}
              disabled={disabled}
              ariaLabel={t("crop.panel.fit")}
              onChange={(fit) => set({ fit })}
              options={(["cover", "contain", "inside", "stretch"] as const).map((value) => ({
                value,
                label: t(`crop.panel.fit.${value}`),
              }))}
            />
            <p className="field-hint">{t(`crop.panel.fitHint.${p.fit}`)}</p>
          </FieldRow>
          {(p.fit === "cover" || pad) && (
            <FieldRow label={t(pad ? "crop.panel.anchorAlign" : "crop.panel.anchor")} value={t(`crop.anchor.${p.anchor}`)}>
              <div className="anchor-grid" role="group" aria-label={t(pad ? "crop.panel.anchorAlign" : "crop.panel.anchor")}>
                {ANCHORS.map((anchor) => (
                  <button
                    key={anchor}
                    type="button"
                    className="anchor-cell"
                    aria-label={t(`crop.anchor.${anchor}`)}
                    aria-pressed={p.anchor === anchor}
                    disabled={disabled}
                    onClick={() => set({ anchor })}
                  />
                ))}
              </div>
            </FieldRow>
          )}
          {pad && (
            <>
              <div className="field-row-inline">
                <label htmlFor="crop-transparent-pad">{t("crop.panel.transparentPad")}</label>
                <Switch
                  id="crop-transparent-pad"
                  label={t("crop.panel.transparentPad")}
                  checked={p.transparentPad && !jpeg}
                  disabled={disabled || jpeg}
                  onChange={(transparentPad) => set({ transparentPad })}
                />
              </div>
              <p className="field-hint">{t("crop.panel.transparentPadHint")}</p>
              {!(p.transparentPad && !jpeg) && (
                <ColorField
                  id="crop-pad-background"
                  label={t("crop.panel.padBackground")}
                  value={p.background}
                  disabled={disabled}
                  onChange={(background) => set({ background })}
                />
              )}
            </>
          )}
        </>
      )}
      <div className="field-row-inline">
        <label htmlFor="crop-no-upscale">{t("crop.panel.withoutEnlargement")}</label>
        <Switch
          id="crop-no-upscale"
          label={t("crop.panel.withoutEnlargement")}
          checked={p.withoutEnlargement}
          disabled={disabled}
          onChange={(withoutEnlargement) => set({ withoutEnlargement })}
        />
      </div>
      <p className="field-hint">{t("crop.panel.withoutEnlargementHint")}</p>
    </InspectorSection>
  );
}

export function BatchInspector({ model, t }: { model: CropBatchModel; t: TranslateFn }) {
  const { params: p, output, running } = model;
  const padBackgroundShown = p.modeKind === "fixed" && p.fit === "contain" && !(p.transparentPad && p.outputFormat !== "jpeg");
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
          actionText={t(actionKey(model.items))}
          runningText={t("crop.running")}
          onRun={() => void model.run()}
          onCancel={model.cancel}
        />
      }
    >
      <SizeGroup p={p} set={model.setParams} t={t} disabled={running} />
      <OutputSection
        id="crop"
        t={t}
        values={p}
        png={p.outputFormat === "png"}
        disabled={running}
        showBackground={p.outputFormat === "jpeg" && !padBackgroundShown}
        onChange={model.setParams}
      />
      <SaveSection
        model={model}
        t={t}
        id="crop"
        title={t("compress.group.save")}
        placeholder={t("crop.panel.suffixPlaceholder")}
        suffixRequired
      />
      <p className="field-hint">{t("crop.panel.iccNote")}</p>
      {!desktop && <p className="field-hint is-error">{t("crop.error.desktop")}</p>}
    </ParamsInspector>
  );
}
