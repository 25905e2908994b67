// The settings of the selected step, by its type.
import type { TranslateFn } from "../../i18n/I18nProvider";
import { Select } from "../../components/Select";
import { Switch } from "../shared/controls";
import { Choice, NumberField, Range, Row, SwatchField } from "./fields";
import { WatermarkFields } from "./WatermarkFields";
import { AutoCropFields } from "./AutoCropFields";
import { MosaicFields } from "./MosaicFields";
import { AnchorGrid, PadFields } from "./ResizePad";
import { RESIZE_MODES, type JsonRecord, type PipelineStep } from "./steps";

type Change = (change: Partial<PipelineStep>) => void;

const WHITE_BG_SWATCHES = ["#FFFFFF", "#000000", "#F5F5F5", "#171717", "#E5E5E5"];
const CANVASES = ["square1200", "square800", "square2000", "portrait34", "original"] as const;

export function StepFields({
  step,
  t,
  onChange,
  disabled,
  reference,
}: {
  step: PipelineStep;
  t: TranslateFn;
  onChange: Change;
  disabled: boolean;
  reference: number; // the shorter side of the first queued image, for the watermark's size unit
}) {
  const config = step.config ?? {};
  const setConfig = (change: JsonRecord) => onChange({ config: { ...config, ...change } });
  const p = (key: string) => t(`pipeline.inspector.${key}`);
  switch (step.type) {
    case "removeBg":
      return <p className="field-hint">{p("removeBg.info")}</p>;
    case "upscale":
      return (
        <>
          <Choice
            label={p("upscale.scale")}
            id="pipeline-upscale-scale"
            value={step.scale ?? "2x"}
            disabled={disabled}
            onChange={(scale) => onChange({ scale })}
            options={[
              { value: "2x", label: "2×" },
              { value: "4x", label: "4×" },
            ]}
          />
          <p className="field-hint">{p("upscale.hint")}</p>
        </>
      );
    case "whiteBg":
      return (
        <>
          <Row label={p("whiteBg.autoCutout")}>
            <Switch
              checked={config.autoCutout !== false}
              disabled={disabled}
              label={p("whiteBg.autoCutout")}
              onChange={(autoCutout) => setConfig({ autoCutout })}
            />
          </Row>
          <p className="field-hint">{p("whiteBg.autoCutoutHint")}</p>
          <Row label={p("whiteBg.canvas")}>
            <Select
              ariaLabel={p("whiteBg.canvas")}
              value={String(config.canvasPreset) as (typeof CANVASES)[number]}
              disabled={disabled}
              onChange={(canvasPreset) => setConfig({ canvasPreset })}
              options={CANVASES.map((value) => ({ value, label: t(`pipeline.canvas.${value}`) }))}
            />
          </Row>
          <Range
            label={p("whiteBg.ratio")}
            unit="%"
            min={35}
            max={95}
            value={Math.round(Number(config.contentRatio) * 100)}
            disabled={disabled}
            onChange={(v) => setConfig({ contentRatio: v / 100 })}
          />
          <SwatchField
            label={p("whiteBg.bg")}
            value={String(config.backgroundColor ?? "")}
            swatches={WHITE_BG_SWATCHES}
            disabled={disabled}
            testId="whitebg-colors"
            onChange={(backgroundColor) => setConfig({ backgroundColor })}
          />
          <Choice
            label={p("whiteBg.shadow")}
            id="pipeline-whitebg-shadow"
            value={config.shadowMode === "flatLay" ? "flatLay" : "none"}
            disabled={disabled}
            onChange={(shadowMode) => setConfig({ shadowMode })}
            options={[
              { value: "none", label: p("whiteBg.shadowNone") },
              { value: "flatLay", label: p("whiteBg.shadowFlatLay") },
            ]}
          />
          {config.shadowMode === "flatLay" && <FlatLayLight config={config} t={t} setConfig={setConfig} disabled={disabled} />}
        </>
      );
    case "resize":
      return <ResizeFields step={step} t={t} onChange={onChange} disabled={disabled} />;
    case "rotate":
      return (
        <>
          <Choice
            label={p("rotate.angle")}
            id="pipeline-rotate-angle"
            value={String(step.rotate ?? 0) as "0" | "90" | "180" | "270"}
            disabled={disabled}
            onChange={(v) => onChange({ rotate: Number(v) })}
            options={["0", "90", "180", "270"].map((value) => ({ value: value as "0", label: `${value}°` }))}
          />
          <Row label={p("rotate.flipH")}>
            <Switch checked={step.flipH === true} disabled={disabled} label={p("rotate.flipH")} onChange={(flipH) => onChange({ flipH })} />
          </Row>
          <Row label={p("rotate.flipV")}>
            <Switch checked={step.flipV === true} disabled={disabled} label={p("rotate.flipV")} onChange={(flipV) => onChange({ flipV })} />
          </Row>
        </>
      );
    case "watermark":
      return <WatermarkFields config={config} t={t} setConfig={setConfig} disabled={disabled} reference={reference} />;
    case "faceMosaic":
      return <MosaicFields config={config} t={t} setConfig={setConfig} disabled={disabled} />;
  }
}

// The flat-lay shadow's light, with the white-background workspace's texts.
function FlatLayLight({
  config,
  t,
  setConfig,
  disabled,
}: {
  config: JsonRecord;
  t: TranslateFn;
  setConfig: (change: JsonRecord) => void;
  disabled: boolean;
}) {
  const percent = (key: string) => Math.round(Number(config[key]) * 100);
  return (
    <div data-testid="flat-lay-light">
      <Range
        label={t("whiteBg.panel.azimuth")}
        unit="°"
        min={0}
        max={360}
        value={Math.round(Number(config.lightAzimuth))}
        disabled={disabled}
        onChange={(lightAzimuth) => setConfig({ lightAzimuth })}
      />
      <Range
        label={t("whiteBg.panel.elevation")}
        unit="°"
        min={15}
        max={85}
        value={Math.round(Number(config.lightElevation))}
        disabled={disabled}
        onChange={(lightElevation) => setConfig({ lightElevation })}
      />
      <Range
        label={t("whiteBg.panel.intensity")}
        unit="%"
        min={0}
        max={100}
        value={percent("shadowIntensity")}
        disabled={disabled}
        onChange={(v) => setConfig({ shadowIntensity: v / 100 })}
      />
      <Range
        label={t("whiteBg.panel.softness")}
        unit="%"
        min={0}
        max={100}
        value={percent("shadowSoftness")}
        disabled={disabled}
        onChange={(v) => setConfig({ shadowSoftness: v / 100 })}
      />
    </div>
  );
}

function ResizeFields({ step, t, onChange, disabled }: { step: PipelineStep; t: TranslateFn; onChange: Change; disabled: boolean }) {
  const mode: JsonRecord = step.mode ?? RESIZE_MODES.edge();
  const kind = String(mode.kind) as keyof typeof RESIZE_MODES;
  const setMode = (change: JsonRecord) => onChange({ mode: { ...mode, ...change } });
  const p = (key: string) => t(`pipeline.inspector.resize.${key}`);
  const pad = (
    <PadFields
      transparent={mode.transparentPad === true}
      background={String(step.background ?? "#FFFFFF")}
      t={t}
      disabled={disabled}
      onTransparent={(transparentPad) => setMode({ transparentPad })}
      onBackground={(background) => onChange({ background })}
    />
  );
  return (
    <>
      <Choice
        label={p("mode")}
        id="pipeline-resize-mode"
        value={kind}
        disabled={disabled}
        onChange={(next) => onChange({ mode: RESIZE_MODES[next]() })}
        options={(["scale", "edge", "fixed", "autoCrop"] as const).map((value) => ({ value, label: p(`mode.${value}`) }))}
      />
      {kind === "scale" && (
        <Range
          label={p("percent")}
          unit="%"
          min={10}
          max={200}
          step={5}
          value={Number(mode.percent)}
          disabled={disabled}
          onChange={(percent) => setMode({ percent })}
        />
      )}
      {kind === "edge" && (
        <Row label={p("pixels")}>
          <div className="pipeline-inline">
            <Select
              ariaLabel={p("edge")}
              value={String(mode.edge) as "long"}
              disabled={disabled}
              onChange={(edge) => setMode({ edge })}
              options={["long", "short", "width", "height"].map((value) => ({ value: value as "long", label: p(`edge.${value}`) }))}
            />
            <NumberField
              label={p("pixels")}
              value={Number(mode.pixels)}
              min={1}
              max={30000}
              disabled={disabled}
              onChange={(pixels) => setMode({ pixels })}
            />
          </div>
        </Row>
      )}
      {kind === "fixed" && (
        <Row label={`${p("width")} × ${p("height")}`}>
          <div className="pipeline-inline">
            <NumberField
              label={p("width")}
              value={Number(mode.width)}
              min={1}
              max={30000}
              disabled={disabled}
              onChange={(width) => setMode({ width })}
            />
            <NumberField
              label={p("height")}
              value={Number(mode.height)}
              min={1}
              max={30000}
              disabled={disabled}
              onChange={(height) => setMode({ height })}
            />
            <Select
              ariaLabel={p("fit")}
              value={String(mode.fit) as "cover"}
              disabled={disabled}
              onChange={(fit) => setMode({ fit })}
              options={["cover", "contain", "inside", "stretch"].map((value) => ({ value: value as "cover", label: p(`fit.${value}`) }))}
            />
          </div>
        </Row>
      )}
      {kind === "fixed" && (mode.fit === "cover" || mode.fit === "contain") && (
        <AnchorGrid
          value={String(mode.anchor ?? "center")}
          pad={mode.fit === "contain"}
          t={t}
          disabled={disabled}
          onChange={(anchor) => setMode({ anchor })}
        />
      )}
      {kind === "fixed" && mode.fit === "contain" && pad}
      {kind === "autoCrop" && <AutoCropFields mode={mode} t={t} setMode={setMode} disabled={disabled} pad={pad} />}
      <Row label={p("withoutEnlargement")}>
        <Switch
          checked={step.withoutEnlargement === true}
          disabled={disabled}
          label={p("withoutEnlargement")}
          onChange={(withoutEnlargement) => onChange({ withoutEnlargement })}
        />
      </Row>
    </>
  );
}
