// The white-background parameters: the model (needed only with auto cutout), framing, the studio
// shadow with its light pad and presets, and saving; the export button (or the model's download
// while it is missing and auto cutout is on) and cancel at the foot.
import clsx from "clsx";
import { desktop } from "../../commands";
import type { ModelStatus } from "../../commands/types";
import { SegmentedControl } from "../../components/SegmentedControl";
import { onRadioGroupKeyDown, radioTabIndex } from "../../components/radioGroup";
import { Select } from "../../components/Select";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { ModelRunFooter } from "../../models/ToolModelRow";
import { FolderRow } from "../shared/batch";
import { FieldRow, InspectorSection, ParamsInspector, Slider, Switch, TextInput } from "../shared/controls";
import { isRunnable } from "../shared/items";
import { LightPad } from "./LightPad";
import { CANVAS_PRESETS, LIGHT_PRESETS, SWATCHES, actionKey, matchingPreset, ratioOf, type WhiteBgItem } from "./state";
import type { WhiteBgModel } from "./tool";
import { formatPercent } from "../../lib/format";

function ModelRow({
  entry,
  autoCutout,
  t,
  disabled,
  onDownload,
}: {
  entry: ModelStatus;
  autoCutout: boolean;
  t: TranslateFn;
  disabled: boolean;
  onDownload: () => void;
}) {
  return (
    <InspectorSection title={t("upscale.panel.model")}>
      <div className="field-row-inline" data-testid="model-row">
        <span className="model-name">{entry.name}</span>
        {entry.installed ? (
          <span className="badge is-success">{t("upscale.panel.modelReady")}</span>
        ) : autoCutout ? (
          <button type="button" className="button is-small" disabled={disabled} onClick={onDownload} data-action="download-model">
            {t("settings.models.download")}
          </button>
        ) : (
          <span className="badge">{t("whiteBg.panel.modelOptional")}</span>
        )}
      </div>
    </InspectorSection>
  );
}

export function WhiteBgInspector({
  model,
  t,
  entry,
  ready,
  selected,
  onAutoCutout,
  onRatio,
  onRun,
  onDownload,
}: {
  model: WhiteBgModel;
  t: TranslateFn;
  entry: ModelStatus | null;
  ready: boolean;
  selected: WhiteBgItem | null;
  onAutoCutout: (on: boolean) => void;
  onRatio: (ratio: number) => void;
  onRun: () => void;
  onDownload: () => void;
}) {
  const { params, running, setParams, output } = model;
  const canRun = desktop && !running && model.items.some(isRunnable) && !(output.saveMode === "custom" && !output.outputDir);
  const ratio = selected ? ratioOf(selected, params) : params.contentRatio;
  const preset = matchingPreset(params);
  const flatLay = params.shadowMode === "flatLay";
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
          runningText={t("whiteBg.running")}
          onRun={onRun}
          onCancel={model.cancel}
        />
      }
    >
      {entry && <ModelRow entry={entry} autoCutout={params.autoCutout} t={t} disabled={running} onDownload={onDownload} />}
      <InspectorSection title={t("whiteBg.group.framing")}>
        <div className="field-row-inline">
          <label htmlFor="white-bg-auto-cutout">{t("whiteBg.panel.autoCutout")}</label>
          <Switch
            id="white-bg-auto-cutout"
            label={t("whiteBg.panel.autoCutout")}
            checked={params.autoCutout}
            disabled={running}
            onChange={onAutoCutout}
          />
        </div>
        <p className="field-hint">{t("whiteBg.panel.autoCutoutHint")}</p>
        <FieldRow label={t("whiteBg.panel.canvas")} htmlFor="white-bg-canvas">
          <Select
            id="white-bg-canvas"
            value={params.canvasPreset}
            disabled={running}
            onChange={(canvasPreset) => setParams({ canvasPreset })}
            options={CANVAS_PRESETS.map((p) => ({ value: p.value, label: t(p.key) }))}
          />
        </FieldRow>
        <FieldRow label={t("whiteBg.panel.contentRatio")} value={formatPercent(ratio * 100)}>
          <Slider
            label={t("whiteBg.panel.contentRatio")}
            value={Math.round(ratio * 100)}
            min={20}
            max={95}
            disabled={running}
            onChange={(v) => onRatio(v / 100)}
          />
        </FieldRow>
        <FieldRow label={t("whiteBg.panel.bgColor")} value={params.backgroundColor.toUpperCase()}>
          <div
            className="swatches"
            role="radiogroup"
            aria-label={t("whiteBg.panel.bgColor")}
            onKeyDown={(event) => onRadioGroupKeyDown(event)}
          >
            {SWATCHES.map((s, i) => (
              <button
                key={s.color}
                type="button"
                role="radio"
                aria-checked={params.backgroundColor.toUpperCase() === s.color}
                tabIndex={radioTabIndex(
                  i,
                  SWATCHES.findIndex((w) => w.color === params.backgroundColor.toUpperCase()),
                  () => !running,
                )}
                className={clsx("swatch-button", params.backgroundColor.toUpperCase() === s.color && "is-selected")}
                disabled={running}
                onClick={() => setParams({ backgroundColor: s.color })}
                data-color={s.color}
              >
                <span className="swatch-chip" style={{ background: s.color }} />
                {t(s.key)}
              </button>
            ))}
          </div>
        </FieldRow>
      </InspectorSection>
      <InspectorSection title={t("whiteBg.group.shadow")}>
        <FieldRow label={t("whiteBg.panel.shadowMode")}>
          <SegmentedControl
            size="small"
            value={params.shadowMode}
            disabled={running}
            ariaLabel={t("whiteBg.panel.shadowMode")}
            onChange={(shadowMode) => setParams({ shadowMode })}
            options={[
              { value: "none", label: t("whiteBg.shadowMode.none") },
              { value: "flatLay", label: t("whiteBg.shadowMode.flatLay") },
            ]}
          />
        </FieldRow>
        <p className="field-hint">{t(flatLay ? "whiteBg.shadowMode.flatLayHint" : "whiteBg.shadowMode.noneHint")}</p>
        {flatLay && (
          <>
            <FieldRow label={t("whiteBg.panel.lightDirection")}>
              <div className="light-panel">
                <LightPad
                  azimuth={params.lightAzimuth}
                  elevation={params.lightElevation}
                  disabled={running}
                  label={t("whiteBg.panel.lightDirection")}
                  onChange={(light) => setParams(light)}
                />
                <div className="light-presets">
                  {LIGHT_PRESETS.map((p) => (
                    <button
                      key={p.id}
                      type="button"
                      className={clsx("button is-small", preset === p.id && "is-selected")}
                      aria-pressed={preset === p.id}
                      disabled={running}
                      data-preset={p.id}
                      onClick={() =>
                        setParams({
                          lightAzimuth: p.lightAzimuth,
                          lightElevation: p.lightElevation,
                          shadowSoftness: p.shadowSoftness,
                          shadowIntensity: p.shadowIntensity,
                        })
                      }
                    >
                      {t(p.key)}
                    </button>
                  ))}
                  <span className="light-readout is-mono">
                    {t("whiteBg.panel.azimuthShort")} {Math.round(params.lightAzimuth)}° · {t("whiteBg.panel.elevationShort")}{" "}
                    {Math.round(params.lightElevation)}°
                  </span>
                </div>
              </div>
            </FieldRow>
            <FieldRow label={t("whiteBg.panel.azimuth")} value={`${Math.round(params.lightAzimuth)}°`}>
              <Slider
                label={t("whiteBg.panel.azimuth")}
                value={params.lightAzimuth}
                min={0}
                max={360}
                disabled={running}
                onChange={(lightAzimuth) => setParams({ lightAzimuth })}
              />
            </FieldRow>
            <FieldRow label={t("whiteBg.panel.elevation")} value={`${Math.round(params.lightElevation)}°`}>
              <Slider
                label={t("whiteBg.panel.elevation")}
                value={params.lightElevation}
                min={15}
                max={85}
                disabled={running}
                onChange={(lightElevation) => setParams({ lightElevation })}
              />
            </FieldRow>
            <FieldRow label={t("whiteBg.panel.softness")} value={formatPercent(params.shadowSoftness * 100)}>
              <Slider
                label={t("whiteBg.panel.softness")}
                value={Math.round(params.shadowSoftness * 100)}
                disabled={running}
                onChange={(v) => setParams({ shadowSoftness: v / 100 })}
              />
            </FieldRow>
            <FieldRow label={t("whiteBg.panel.intensity")} value={formatPercent(params.shadowIntensity * 100)}>
              <Slider
                label={t("whiteBg.panel.intensity")}
                value={Math.round(params.shadowIntensity * 100)}
                disabled={running}
                onChange={(v) => setParams({ shadowIntensity: v / 100 })}
              />
            </FieldRow>
          </>
        )}
      </InspectorSection>
      <InspectorSection title={t("crop.group.save")}>
        <FieldRow label={t("convert.panel.format")}>
          <SegmentedControl
            size="small"
            value={params.format}
            disabled={running}
            ariaLabel={t("convert.panel.format")}
            onChange={(format) => setParams({ format })}
            options={[
              { value: "jpeg", label: "JPEG" },
              { value: "png", label: "PNG" },
              { value: "webp", label: "WebP" },
            ]}
          />
        </FieldRow>
        {params.format !== "png" && (
          <FieldRow label={t("compress.panel.quality")} value={formatPercent(params.quality)}>
            <Slider
              label={t("compress.panel.quality")}
              value={params.quality}
              min={60}
              max={100}
              disabled={running}
              onChange={(quality) => setParams({ quality })}
            />
          </FieldRow>
        )}
        <FieldRow label={t("compress.panel.save")}>
          <SegmentedControl
            size="small"
            value={output.saveMode}
            disabled={running}
            id="white-bg-save"
            ariaLabel={t("compress.panel.save")}
            onChange={model.setSaveMode}
            options={[
              { value: "original", label: t("compress.panel.saveOriginal") },
              { value: "custom", label: t("compress.panel.saveCustom") },
            ]}
          />
        </FieldRow>
        {output.saveMode === "custom" && <FolderRow model={model} t={t} />}
        {/* The suffix always applies; there is no switch for it. */}
        <FieldRow label={t("convert.panel.suffix")} htmlFor="white-bg-suffix">
          <TextInput
            id="white-bg-suffix"
            label={t("convert.panel.suffix")}
            value={output.suffix}
            placeholder={t("whiteBg.panel.suffixPlaceholder")}
            disabled={running}
            onChange={model.setSuffix}
          />
        </FieldRow>
        <p className="field-hint">{t("whiteBg.panel.suffixHint")}</p>
      </InspectorSection>
      <p className="field-hint">{t("whiteBg.panel.outputNote")}</p>
      {!desktop && <p className="field-hint is-warning">{t("whiteBg.error.desktop")}</p>}
    </ParamsInspector>
  );
}
