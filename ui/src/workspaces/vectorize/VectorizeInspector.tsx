// The tracing options by preset and control, where the SVG goes, and the export button.
import { Play } from "lucide-react";
import { SegmentedControl } from "../../components/SegmentedControl";
import { Spinner } from "../../components/Spinner";
import { desktop } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { sanitizeSuffix } from "../../lib/paths";
import { keyNames, shortcutLabel } from "../../shell/platform";
import { usePlatform } from "../../shell/usePlatform";
import { SaveSection } from "../shared/batch";
import { FieldRow, InspectorSection, ParamsInspector, Slider, Switch } from "../shared/controls";
import { MAX_DIMENSIONS, PRESETS, presetOf, type VectorizeOptions } from "./state";
import type { VectorizeModel } from "./useVectorize";

export function VectorizeInspector({ model, t }: { model: VectorizeModel; t: TranslateFn }) {
  const platform = usePlatform();
  const { options, exporting, save } = model;
  const set = model.setOptions;
  const color = options.colorMode === "color";
  const tracing = model.preview.status === "running";
  const canExport = desktop && !!model.doc?.path && !exporting && !tracing && !(save.saveMode === "custom" && !save.outputDir);
  const slider = (key: keyof VectorizeOptions, label: string, min: number, max: number, step: number, unit = "") => (
    <FieldRow label={label} value={`${options[key] as number}${unit}`} htmlFor={`vectorize-${key}`}>
      <Slider
        id={`vectorize-${key}`}
        label={label}
        value={options[key] as number}
        min={min}
        max={max}
        step={step}
        disabled={exporting}
        onChange={(value) => set({ [key]: value })}
      />
    </FieldRow>
  );
  const saveModel = {
    output: save,
    running: exporting,
    setSaveMode: model.setSaveMode,
    chooseOutputDir: model.chooseOutputDir,
    setSuffix: (text: string) => model.changeSave({ suffix: sanitizeSuffix(text) }),
    setSuffixEnabled: (on: boolean) => model.changeSave({ suffixEnabled: on }),
  };

  return (
    <ParamsInspector
      t={t}
      onReset={model.reset}
      disabled={exporting}
      footer={
        <footer className="inspector-actions">
          <button
            type="button"
            className="button is-primary is-wide"
            disabled={!canExport}
            onClick={() => void model.exportSvg()}
            data-action="run"
          >
            {exporting ? <Spinner /> : <Play size={14} />}
            {exporting ? t("vectorize.exporting") : model.lastExport ? t("vectorize.reexport") : t("tool.vectorize.action")}
            <kbd className="shortcut">{shortcutLabel("↵", platform, { names: keyNames(t) })}</kbd>
          </button>
        </footer>
      }
    >
      <InspectorSection title={t("vectorize.group.preset")}>
        <SegmentedControl
          size="small"
          value={presetOf(options)}
          disabled={exporting}
          id="vectorize-presets"
          ariaLabel={t("vectorize.group.preset")}
          onChange={model.applyPreset}
          options={PRESETS.map(({ id }) => ({ value: id, label: t(`vectorize.preset.${id}`) }))}
        />
        <FieldRow label={t("vectorize.panel.colorMode")}>
          <SegmentedControl
            size="small"
            value={options.colorMode}
            disabled={exporting}
            id="vectorize-colorMode"
            ariaLabel={t("vectorize.panel.colorMode")}
            onChange={(colorMode) => set({ colorMode })}
            options={[
              { value: "color", label: t("vectorize.colorMode.color") },
              { value: "binary", label: t("vectorize.colorMode.binary") },
            ]}
          />
        </FieldRow>
        <FieldRow label={t("vectorize.panel.curveMode")}>
          <SegmentedControl
            size="small"
            value={options.curveMode}
            disabled={exporting}
            id="vectorize-curveMode"
            ariaLabel={t("vectorize.panel.curveMode")}
            onChange={(curveMode) => set({ curveMode })}
            options={(["spline", "polygon", "pixel"] as const).map((value) => ({ value, label: t(`vectorize.curveMode.${value}`) }))}
          />
        </FieldRow>
      </InspectorSection>
      <InspectorSection title={t("vectorize.group.detail")}>
        {color && slider("colorPrecision", t("vectorize.panel.colorPrecision"), 1, 8, 1)}
        {color && slider("layerDifference", t("vectorize.panel.layerDifference"), 0, 128, 2)}
        {color && (
          <FieldRow label={t("vectorize.panel.hierarchical")}>
            <SegmentedControl
              size="small"
              value={options.hierarchical}
              disabled={exporting}
              id="vectorize-hierarchical"
              ariaLabel={t("vectorize.panel.hierarchical")}
              onChange={(hierarchical) => set({ hierarchical })}
              options={[
                { value: "stacked", label: t("vectorize.hierarchical.stacked") },
                { value: "cutout", label: t("vectorize.hierarchical.cutout") },
              ]}
            />
          </FieldRow>
        )}
        {!color && slider("binaryThreshold", t("vectorize.panel.binaryThreshold"), 16, 240, 2)}
        {!color && (
          <>
            <div className="field-row-inline">
              <label htmlFor="vectorize-invert">{t("vectorize.panel.invert")}</label>
              <Switch
                id="vectorize-invert"
                label={t("vectorize.panel.invert")}
                checked={options.invert}
                disabled={exporting}
                onChange={(invert) => set({ invert })}
              />
            </div>
            <p className="field-hint">{t("vectorize.panel.invertHint")}</p>
          </>
        )}
        {slider("filterSpeckle", t("vectorize.panel.filterSpeckle"), 0, 16, 1, " px")}
        {options.curveMode === "spline" && slider("cornerThreshold", t("vectorize.panel.cornerThreshold"), 0, 180, 5, "°")}
        <div className="field-row-inline">
          <label htmlFor="vectorize-removeBackground">{t("vectorize.panel.removeBackground")}</label>
          <Switch
            id="vectorize-removeBackground"
            label={t("vectorize.panel.removeBackground")}
            checked={options.removeBackground}
            disabled={exporting}
            onChange={(removeBackground) => set({ removeBackground })}
          />
        </div>
        <p className="field-hint">{t("vectorize.panel.removeBackgroundHint")}</p>
        <FieldRow label={t("vectorize.panel.maxDimension")}>
          <SegmentedControl
            size="small"
            value={String(options.maxDimension)}
            disabled={exporting}
            id="vectorize-maxDimension"
            ariaLabel={t("vectorize.panel.maxDimension")}
            onChange={(value) => set({ maxDimension: Number(value) })}
            options={MAX_DIMENSIONS.map((value) => ({
              value: String(value),
              label: value === 0 ? t("vectorize.maxDimension.original") : String(value),
            }))}
          />
        </FieldRow>
        <p className="field-hint">{t("vectorize.panel.maxDimensionHint")}</p>
      </InspectorSection>
      <SaveSection
        model={saveModel}
        t={t}
        id="vectorize"
        title={t("vectorize.group.save")}
        placeholder={t("vectorize.panel.suffixPlaceholder")}
        suffixRequired={false}
      />
    </ParamsInspector>
  );
}
