// The watermark step's settings: text or picture, colour, size in percent or pixels, rotation,
// opacity, and a fixed corner with its margin or a tiled grid.
import { useEffect, useState } from "react";
import { listSystemFonts } from "../../commands";
import { builtInFonts } from "../../commands/fonts";
import type { SystemFont } from "../../commands/types";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { FontPicker } from "../watermark/FontPicker";
import { Slider, TextInput } from "../shared/controls";
import { pickImage } from "../shared/intake";
import { AnchorGrid } from "../watermark/fields";
import { ANCHORS, ROTATION_PRESETS, type Anchor } from "../watermark/state";
import { Choice, NumberField, Range, Row, SwatchField } from "./fields";
import type { JsonRecord } from "./steps";

const COLOURS = ["#FFFFFF", "#000000", "#A3A3A3", "#EF4444"];

/** The size in the other unit: percent of the reference side to pixels, or back. */
export function convertSize(size: number, to: "px" | "percent", reference: number): number {
  return to === "px"
    ? Math.min(2000, Math.max(8, Math.round((size / 100) * reference)))
    : Math.min(100, Math.max(1, Math.round((size / reference) * 100)));
}

const anchorOf = (value: unknown): Anchor => ((ANCHORS as readonly unknown[]).includes(value) ? (value as Anchor) : "bottomRight");

// A slider over the usual span beside a number that takes a wider one (the slider then rests at
// its end).
function SliderNumber({
  label,
  unit,
  min,
  max,
  fieldMax,
  value,
  onChange,
  disabled,
}: {
  label: string;
  unit: string;
  min: number;
  max: number;
  fieldMax: number;
  value: number;
  onChange: (value: number) => void;
  disabled: boolean;
}) {
  return (
    <Row label={label} value={`${value}${unit}`}>
      <Slider label={label} value={Math.min(max, Math.max(min, value))} min={min} max={max} disabled={disabled} onChange={onChange} />
      <NumberField label={label} value={value} min={min} max={fieldMax} disabled={disabled} onChange={onChange} />
    </Row>
  );
}

// The installed families, asked once the text fields show (every caller shares the first answer).
function useFonts(): SystemFont[] {
  const [fonts, setFonts] = useState<SystemFont[]>(builtInFonts);
  useEffect(() => {
    let live = true;
    void listSystemFonts().then((list) => live && setFonts(list));
    return () => {
      live = false;
    };
  }, []);
  return fonts;
}

function FontRow({
  value,
  t,
  onChange,
  disabled,
}: {
  value: string | null;
  t: TranslateFn;
  onChange: (family: string | null) => void;
  disabled: boolean;
}) {
  const fonts = useFonts();
  return (
    <Row label={t("watermark.panel.font")}>
      <FontPicker fonts={fonts} value={value} disabled={disabled} t={t} onChange={onChange} />
    </Row>
  );
}

export function WatermarkFields({
  config,
  t,
  setConfig,
  disabled,
  reference,
}: {
  config: JsonRecord;
  t: TranslateFn;
  setConfig: (change: JsonRecord) => void;
  disabled: boolean;
  reference: number;
}) {
  const p = (key: string) => t(`pipeline.inspector.watermark.${key}`);
  const image = config.kind === "image";
  const px = config.sizeMode === "px";
  const path = String(config.imagePath ?? "");
  const choose = async () => {
    const picked = await pickImage({ title: p("pickImage") }).catch(() => null);
    if (picked) setConfig({ imagePath: picked });
  };
  return (
    <>
      <Choice
        label={p("kind")}
        value={image ? "image" : "text"}
        disabled={disabled}
        onChange={(kind) => setConfig({ kind })}
        options={[
          { value: "text", label: p("kind.text") },
          { value: "image", label: p("kind.image") },
        ]}
      />
      {image ? (
        <button
          type="button"
          className="button is-small is-wide"
          disabled={disabled}
          data-action="pick-watermark"
          onClick={() => void choose()}
        >
          {path.trim() ? path.split("/").pop() : p("pickImage")}
        </button>
      ) : (
        <>
          <Row label={p("text")}>
            <TextInput value={String(config.text ?? "")} disabled={disabled} label={p("text")} onChange={(text) => setConfig({ text })} />
          </Row>
          <FontRow
            value={typeof config.fontFamily === "string" ? config.fontFamily : null}
            t={t}
            disabled={disabled}
            onChange={(fontFamily) => setConfig({ fontFamily })}
          />
          <SwatchField
            label={p("color")}
            value={String(config.color ?? "")}
            swatches={COLOURS}
            disabled={disabled}
            onChange={(color) => setConfig({ color })}
          />
        </>
      )}
      <Choice
        label={p("sizeUnit")}
        value={px ? "px" : "percent"}
        disabled={disabled}
        onChange={(sizeMode) =>
          sizeMode !== config.sizeMode && setConfig({ sizeMode, size: convertSize(Number(config.size), sizeMode, reference) })
        }
        options={[
          { value: "percent", label: "%" },
          { value: "px", label: "px" },
        ]}
      />
      <SliderNumber
        label={p("size")}
        unit={px ? "px" : "%"}
        min={px ? 8 : 1}
        max={px ? (image ? 800 : 300) : image ? 100 : 50}
        fieldMax={px ? 2000 : 100}
        value={Number(config.size)}
        disabled={disabled}
        onChange={(size) => setConfig({ size })}
      />
      <p className="field-hint">{t(px ? "watermark.panel.sizeHint" : "watermark.panel.sizePercentHint")}</p>
      <Range
        label={p("rotation")}
        unit="°"
        min={-180}
        max={180}
        value={Number(config.rotation)}
        disabled={disabled}
        onChange={(rotation) => setConfig({ rotation })}
      />
      <div className="button-row" data-testid="watermark-rotations">
        {ROTATION_PRESETS.map((rotation) => (
          <button
            key={rotation}
            type="button"
            className="button is-small"
            disabled={disabled}
            data-rotation={rotation}
            aria-pressed={Number(config.rotation) === rotation}
            onClick={() => setConfig({ rotation })}
          >
            {rotation}°
          </button>
        ))}
      </div>
      <Range
        label={p("opacity")}
        unit="%"
        min={1}
        max={100}
        value={Number(config.opacity)}
        disabled={disabled}
        onChange={(opacity) => setConfig({ opacity })}
      />
      <Choice
        label={p("position")}
        value={config.position === "tile" ? "tile" : "fixed"}
        disabled={disabled}
        onChange={(position) => setConfig({ position })}
        options={[
          { value: "fixed", label: p("position.fixed") },
          { value: "tile", label: p("position.tile") },
        ]}
      />
      {config.position === "tile" ? (
        (["gapX", "gapY"] as const).map((key) => (
          <SliderNumber
            key={key}
            label={t(`watermark.panel.${key}`)}
            unit="px"
            min={0}
            max={500}
            fieldMax={2000}
            value={Number(config[key])}
            disabled={disabled}
            onChange={(gap) => setConfig({ [key]: gap })}
          />
        ))
      ) : (
        <>
          <Row label={t("watermark.panel.anchor")}>
            <AnchorGrid
              value={anchorOf(config.anchor)}
              label={t("watermark.panel.anchor")}
              disabled={disabled}
              onChange={(anchor) => setConfig({ anchor })}
            />
          </Row>
          <Row label={p("margin")}>
            <NumberField
              label={p("margin")}
              value={Number(config.margin)}
              min={0}
              max={1000}
              disabled={disabled}
              onChange={(margin) => setConfig({ margin })}
            />
          </Row>
        </>
      )}
    </>
  );
}
