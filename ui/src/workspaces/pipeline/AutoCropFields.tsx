// The automatic crop of a resize step: strategy, target size or ratio, margin, overflow and face
// protection. Finding the subject runs on the background-removal model on this platform.
import type { ReactNode } from "react";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { Switch } from "../shared/controls";
import { Choice, NumberField, Range, Row } from "./fields";
import type { JsonRecord } from "./steps";

type SizeKind = "fixedSize" | "fixedRatio" | "fitContent";

const SIZES: Record<SizeKind, JsonRecord> = {
  fixedSize: { kind: "fixedSize", width: 1200, height: 1200 },
  fixedRatio: { kind: "fixedRatio", ratioW: 1, ratioH: 1 },
  fitContent: { kind: "fitContent" },
};

export function AutoCropFields({
  mode,
  t,
  setMode,
  disabled,
  pad,
}: {
  mode: JsonRecord;
  t: TranslateFn;
  setMode: (change: JsonRecord) => void;
  disabled: boolean;
  pad: ReactNode; // the padding fields, shown while the overflow pads the canvas
}) {
  const p = (key: string) => t(`pipeline.inspector.resize.${key}`);
  const spec = (mode.sizeSpec ?? SIZES.fixedSize) as JsonRecord;
  const kind = String(spec.kind) as SizeKind;
  const smart = mode.strategy === "smartCover";
  const setSpec = (change: JsonRecord) => setMode({ sizeSpec: { ...spec, ...change } });
  return (
    <>
      <Choice
        label={p("strategy")}
        value={smart ? "smartCover" : "fitSubject"}
        disabled={disabled}
        onChange={(strategy) =>
          setMode(strategy === "smartCover" && kind === "fitContent" ? { strategy, sizeSpec: SIZES.fixedSize } : { strategy })
        }
        options={[
          { value: "fitSubject", label: p("strategy.fitSubject") },
          { value: "smartCover", label: p("strategy.smartCover") },
        ]}
      />
      <Choice<SizeKind>
        label={p("target")}
        id="pipeline-autocrop-target"
        value={kind}
        disabled={disabled}
        onChange={(next) => setMode(next === "fitContent" ? { sizeSpec: SIZES[next], strategy: "fitSubject" } : { sizeSpec: SIZES[next] })}
        options={(["fixedSize", "fixedRatio", "fitContent"] as const).map((value) => ({ value, label: p(`target.${value}`) }))}
      />
      {kind === "fixedSize" && (
        <Row label={`${p("width")} × ${p("height")}`}>
          <div className="pipeline-inline">
            <NumberField
              label={p("width")}
              value={Number(spec.width)}
              min={1}
              max={30000}
              disabled={disabled}
              onChange={(width) => setSpec({ width })}
            />
            <NumberField
              label={p("height")}
              value={Number(spec.height)}
              min={1}
              max={30000}
              disabled={disabled}
              onChange={(height) => setSpec({ height })}
            />
          </div>
        </Row>
      )}
      {kind === "fixedRatio" && (
        <Row label={p("target.fixedRatio")}>
          <div className="pipeline-inline">
            <NumberField
              label="W"
              value={Number(spec.ratioW)}
              min={1}
              max={99}
              disabled={disabled}
              onChange={(ratioW) => setSpec({ ratioW })}
            />
            <NumberField
              label="H"
              value={Number(spec.ratioH)}
              min={1}
              max={99}
              disabled={disabled}
              onChange={(ratioH) => setSpec({ ratioH })}
            />
          </div>
        </Row>
      )}
      {(!smart || kind === "fitContent") && (
        <Range
          label={p("margin")}
          unit="%"
          min={0}
          max={40}
          value={Math.round(Number(mode.marginPercent))}
          disabled={disabled}
          onChange={(marginPercent) => setMode({ marginPercent, marginUnit: "percent" })}
        />
      )}
      {(!smart || kind === "fitContent") && (
        <Choice
          label={t("crop.auto.overflow")}
          id="pipeline-autocrop-overflow"
          value={mode.overflow === "padCanvas" ? "padCanvas" : "clampInside"}
          disabled={disabled}
          onChange={(overflow) => setMode({ overflow })}
          options={(["clampInside", "padCanvas"] as const).map((value) => ({ value, label: t(`crop.auto.overflow.${value}`) }))}
        />
      )}
      {(!smart || kind === "fitContent") && mode.overflow === "padCanvas" && pad}
      <Row label={p("protectFaces")}>
        <Switch
          checked={mode.protectFaces !== false}
          disabled={disabled}
          label={p("protectFaces")}
          onChange={(protectFaces) => setMode({ protectFaces })}
        />
      </Row>
      <p className="field-hint">{p("autoCropHint")}</p>
    </>
  );
}
