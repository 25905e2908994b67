// The crop screen's own controls: pixel fields that take digits only, the colour field, and the
// output group (format, quality, background) that batch and manual modes share.
import { useState } from "react";
import { SegmentedControl } from "../../components/SegmentedControl";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatPercent, normalizeHexColor } from "../../lib/format";
import { FieldRow, InspectorSection, Slider } from "../shared/controls";
import { BACKGROUND_SWATCHES } from "../shared/formats";
import { QUALITY_RANGE, committedValue, digitsOnly, typedValue, type OutputChoice } from "./state";

export function NumberField({
  id,
  label,
  prefix,
  unit,
  value,
  range,
  disabled,
  settle = (text) => committedValue(text, range),
  onChange,
}: {
  id: string;
  label: string;
  prefix?: string;
  unit?: string;
  value: number;
  range: { min: number; max: number };
  disabled?: boolean;
  // What a finished entry becomes on leaving the field; by default a readable entry in range only.
  settle?: (text: string) => number | null;
  onChange: (value: number) => void;
}) {
  const [typing, setTyping] = useState<string | null>(null);
  const commit = () => {
    if (typing !== null) {
      const value = settle(typing);
      if (value !== null) onChange(value);
    }
    setTyping(null);
  };
  return (
    <label className="number-field" htmlFor={id}>
      {prefix && <span className="number-field-prefix">{prefix}</span>}
      <input
        id={id}
        className="text-input"
        inputMode="numeric"
        aria-label={label}
        disabled={disabled}
        value={typing ?? String(value)}
        onChange={(event) => {
          const text = digitsOnly(event.target.value);
          setTyping(text);
          const value = typedValue(text, range);
          if (value !== null) onChange(value);
        }}
        onBlur={commit}
        onKeyDown={(event) => {
          if (event.key === "Enter") commit();
        }}
      />
      {unit && <span className="number-field-unit">{unit}</span>}
    </label>
  );
}

export function ColorField({
  id,
  label,
  hint,
  value,
  disabled,
  onChange,
}: {
  id: string;
  label: string;
  hint?: string;
  value: string;
  disabled?: boolean;
  onChange: (value: string) => void;
}) {
  const [typing, setTyping] = useState<string | null>(null);
  return (
    <FieldRow label={label} htmlFor={id}>
      <div className="color-field">
        <input
          type="color"
          aria-label={label}
          value={value}
          disabled={disabled}
          onChange={(event) => onChange(event.target.value.toUpperCase())}
        />
        <input
          id={id}
          className="text-input"
          maxLength={7}
          disabled={disabled}
          value={typing ?? value}
          onChange={(event) => {
            setTyping(event.target.value);
            const hex = normalizeHexColor(event.target.value);
            if (hex) onChange(hex.toUpperCase());
          }}
          onBlur={() => setTyping(null)}
        />
        {BACKGROUND_SWATCHES.map((swatch) => (
          <button
            key={swatch}
            type="button"
            className="color-swatch"
            style={{ background: swatch }}
            aria-label={swatch}
            aria-pressed={value === swatch}
            disabled={disabled}
            onClick={() => onChange(swatch)}
          />
        ))}
      </div>
      {hint && <p className="field-hint">{hint}</p>}
    </FieldRow>
  );
}

export interface OutputValues {
  outputFormat: OutputChoice;
  quality: number;
  background: string;
}

// `showBackground`: the JPEG background field is wanted (the caller knows whether a padding
// background already stands elsewhere); `backgroundLabel` names it otherwise. `noteForPng`: the
// lossless note stands in place of the quality slider rather than beside a disabled one.
export function OutputSection({
  id,
  t,
  values,
  png,
  showBackground,
  backgroundLabel,
  noteForPng = false,
  disabled,
  onChange,
}: {
  id: string;
  t: TranslateFn;
  values: OutputValues;
  png: boolean;
  showBackground: boolean;
  backgroundLabel?: string;
  noteForPng?: boolean;
  disabled: boolean;
  onChange: (change: Partial<OutputValues>) => void;
}) {
  return (
    <InspectorSection title={t("crop.group.output")}>
      <FieldRow label={t("crop.panel.format")}>
        <SegmentedControl
          size="small"
          id={`${id}-format`}
          value={values.outputFormat}
          disabled={disabled}
          ariaLabel={t("crop.panel.format")}
          onChange={(outputFormat) => onChange({ outputFormat })}
          options={[
            { value: "original", label: t("crop.panel.formatOriginal") },
            { value: "jpeg", label: "JPEG" },
            { value: "png", label: "PNG" },
            { value: "webp", label: "WebP" },
          ]}
        />
      </FieldRow>
      {values.outputFormat === "original" && <p className="field-hint">{t("crop.panel.formatOriginalHint")}</p>}
      {!(png && noteForPng) && (
        <FieldRow
          label={t("compress.panel.quality")}
          value={png ? t("crop.panel.lossless") : formatPercent(values.quality)}
          htmlFor={`${id}-quality`}
        >
          <Slider
            id={`${id}-quality`}
            label={t("compress.panel.quality")}
            value={values.quality}
            min={QUALITY_RANGE.min}
            max={QUALITY_RANGE.max}
            step={1}
            disabled={disabled || png}
            onChange={(quality) => onChange({ quality })}
          />
        </FieldRow>
      )}
      <p className="field-hint" data-testid={`${id}-quality-note`}>
        {png ? t("crop.panel.pngLossless") : t("crop.panel.qualityHint")}
      </p>
      {showBackground && (
        <ColorField
          id={`${id}-background`}
          label={backgroundLabel ?? t("crop.panel.background")}
          hint={t("crop.panel.backgroundHint")}
          value={values.background}
          disabled={disabled}
          onChange={(background) => onChange({ background })}
        />
      )}
    </InspectorSection>
  );
}
