// A background colour: a colour well, a hex field of at most seven characters, and swatches.
// The hex field either applies a colour as soon as the text is one (and shows the applied colour
// again on leaving), or, with `commitOnEnter`, only on Enter or leaving the field, where Escape
// drops the edit; text that is no colour is dropped either way.
import clsx from "clsx";
import { useRef, useState } from "react";
import { normalizeHexColor } from "../../lib/format";
import { BACKGROUND_SWATCHES } from "./formats";

export function ColorField({
  id,
  value,
  onChange,
  disabled,
  pickLabel,
  commitOnEnter,
}: {
  id: string;
  value: string;
  onChange: (color: string) => void;
  disabled?: boolean;
  pickLabel: string;
  commitOnEnter?: boolean;
}) {
  const [typed, setTyped] = useState<string | null>(null);
  // The edit as typed, read by the handlers of the same event (Escape, then the blur it causes).
  const draft = useRef<string | null>(null);
  const edit = (text: string | null) => {
    draft.current = text;
    setTyped(text);
  };
  const commit = () => {
    const color = draft.current === null ? null : normalizeHexColor(draft.current);
    edit(null);
    if (color && color !== value) onChange(color);
  };
  return (
    <div className="color-field">
      <input
        type="color"
        className="color-well"
        aria-label={pickLabel}
        value={value.toLowerCase()}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value.toUpperCase())}
      />
      <input
        id={id}
        type="text"
        className="text-input color-hex"
        maxLength={7}
        spellCheck={false}
        autoComplete="off"
        value={typed ?? value}
        disabled={disabled}
        onChange={(event) => {
          edit(event.target.value);
          const color = commitOnEnter ? null : normalizeHexColor(event.target.value);
          if (color) onChange(color);
        }}
        onKeyDown={(event) => {
          if (!commitOnEnter) return;
          if (event.key === "Enter") commit();
          else if (event.key === "Escape") edit(null);
        }}
        onBlur={() => (commitOnEnter ? commit() : edit(null))}
      />
      <div className="color-swatches">
        {BACKGROUND_SWATCHES.map((swatch) => (
          <button
            key={swatch}
            type="button"
            className={clsx("color-swatch", swatch === value && "is-pressed")}
            style={{ background: swatch }}
            aria-label={swatch}
            aria-pressed={swatch === value}
            disabled={disabled}
            onClick={() => onChange(swatch)}
          />
        ))}
      </div>
    </div>
  );
}
