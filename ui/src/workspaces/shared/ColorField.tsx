// A background colour: a colour well, a hex field of at most seven characters that applies a
// colour as soon as the text is one (and shows the applied colour again on leaving), and swatches.
import clsx from "clsx";
import { useState } from "react";
import { normalizeHexColor } from "../../lib/format";
import { BACKGROUND_SWATCHES } from "./formats";

export function ColorField({ id, value, onChange, disabled, pickLabel }: {
  id: string; value: string; onChange: (color: string) => void; disabled?: boolean; pickLabel: string;
}) {
  const [typed, setTyped] = useState<string | null>(null);
  return (
    <div className="color-field">
      <input type="color" className="color-well" aria-label={pickLabel} value={value.toLowerCase()} disabled={disabled}
        onChange={(event) => onChange(event.target.value.toUpperCase())} />
      <input id={id} type="text" className="text-input color-hex" maxLength={7} spellCheck={false} autoComplete="off"
        value={typed ?? value} disabled={disabled}
        onChange={(event) => {
          setTyped(event.target.value);
          const color = normalizeHexColor(event.target.value);
          if (color) onChange(color);
        }}
        onBlur={() => setTyped(null)} />
      <div className="color-swatches">
        {BACKGROUND_SWATCHES.map((swatch) => (
          <button key={swatch} type="button" className={clsx("color-swatch", swatch === value && "is-pressed")}
            style={{ background: swatch }} aria-label={swatch} aria-pressed={swatch === value} disabled={disabled}
            onClick={() => onChange(swatch)} />
        ))}
      </div>
    </div>
  );
}
