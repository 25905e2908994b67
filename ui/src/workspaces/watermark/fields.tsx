// Small fields of the watermark inspector: a number field that applies what is typed within
// its range, a colour field with swatches, and the grid of nine anchors.
import clsx from "clsx";
import { useEffect, useState } from "react";
import { useI18n } from "../../i18n/I18nProvider";
import { onRadioGroupKeyDown, radioTabIndex } from "../../components/radioGroup";
import { normalizeHexColor } from "../../lib/format";
import { ANCHORS, type Anchor } from "./state";

/**
 * While focused it shows what is typed (digits only, and a leading minus where the range allows
 * one); a value inside the range is applied at once; leaving the field or Enter rounds the text
 * and applies it clamped to the maximum when it is at least the minimum, else drops it.
 */
export function NumberField({
  id,
  label,
  value,
  min,
  max,
  onChange,
  disabled,
  suffix,
}: {
  id: string;
  label: string;
  value: number;
  min: number;
  max: number;
  onChange: (value: number) => void;
  disabled?: boolean;
  suffix?: string;
}) {
  const [text, setText] = useState<string | null>(null);
  useEffect(() => setText(null), [value]);
  const clean = (raw: string) => (min < 0 && raw.trim().startsWith("-") ? "-" : "") + raw.replace(/[^0-9]/g, "");
  const commit = () => {
    if (text === null) return;
    const n = Math.round(Number(text));
    if (text !== "" && text !== "-" && Number.isFinite(n) && n >= min) onChange(Math.min(max, n));
    setText(null);
  };
  return (
    <span className="number-field">
      <input
        id={id}
        type="text"
        inputMode="numeric"
        className="text-input"
        aria-label={label}
        disabled={disabled}
        value={text ?? String(value)}
        onChange={(event) => {
          const next = clean(event.target.value);
          setText(next);
          const n = Number(next);
          if (next !== "" && next !== "-" && n >= min && n <= max) onChange(n);
        }}
        onBlur={commit}
        onKeyDown={(event) => event.key === "Enter" && commit()}
      />
      {suffix && <span className="number-field-suffix">{suffix}</span>}
    </span>
  );
}

export function ColorField({
  id,
  label,
  pickLabel,
  value,
  swatches,
  onChange,
  disabled,
}: {
  id: string;
  label: string;
  pickLabel: string;
  value: string;
  swatches: readonly string[];
  onChange: (hex: string) => void;
  disabled?: boolean;
}) {
  const [text, setText] = useState(value);
  useEffect(() => setText(value), [value]);
  return (
    <div className="color-field">
      <input
        type="color"
        aria-label={pickLabel}
        value={value.toLowerCase()}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value.toUpperCase())}
      />
      <input
        id={id}
        type="text"
        className="text-input"
        maxLength={7}
        aria-label={label}
        value={text}
        disabled={disabled}
        onChange={(event) => {
          setText(event.target.value);
          const hex = normalizeHexColor(event.target.value);
          if (hex) onChange(hex);
        }}
        onBlur={() => setText(value)}
      />
      <div className="swatches">
        {swatches.map((swatch) => (
          <button
            key={swatch}
            type="button"
            className={clsx("swatch", swatch === value && "is-selected")}
            aria-label={swatch}
            style={{ background: swatch }}
            disabled={disabled}
            onClick={() => onChange(swatch)}
          />
        ))}
      </div>
    </div>
  );
}

export function AnchorGrid({
  value,
  onChange,
  disabled,
  label,
}: {
  value: Anchor;
  onChange: (anchor: Anchor) => void;
  disabled?: boolean;
  label: string;
}) {
  const { t } = useI18n();
  return (
    <div className="anchor-grid" role="radiogroup" aria-label={label} onKeyDown={(event) => onRadioGroupKeyDown(event, 3)}>
      {ANCHORS.map((anchor, i) => (
        <button
          key={anchor}
          type="button"
          role="radio"
          aria-checked={anchor === value}
          tabIndex={radioTabIndex(i, ANCHORS.indexOf(value), () => !disabled)}
          aria-label={t(`watermark.anchor.${anchor}`)}
          className={clsx("anchor-cell", anchor === value && "is-selected")}
          data-anchor={anchor}
          disabled={disabled}
          onClick={() => onChange(anchor)}
        >
          <span />
        </button>
      ))}
    </div>
  );
}
