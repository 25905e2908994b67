// The editor's number fields: whole numbers, followed live while the entry is in range, and on
// leaving the field clamped to the range, an unreadable entry counting as the fallback.
import { useState } from "react";
import { digitsOnly, typedValue } from "../crop/state";
import { wholeEntry } from "./naming";

export function WholeField({
  id,
  label,
  prefix,
  value,
  range,
  fallback,
  onChange,
}: {
  id: string;
  label: string;
  prefix?: string;
  value: number;
  range: { min: number; max: number };
  fallback: number;
  onChange: (value: number) => void;
}) {
  const [typing, setTyping] = useState<string | null>(null);
  const commit = () => {
    if (typing !== null) {
      const next = wholeEntry(typing, range.min, range.max, fallback);
      if (next !== value) onChange(next);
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
        value={typing ?? String(value)}
        onChange={(event) => {
          const text = digitsOnly(event.target.value);
          setTyping(text);
          const live = typedValue(text, range);
          if (live !== null && live !== value) onChange(live);
        }}
        onBlur={commit}
        onKeyDown={(event) => {
          if (event.key === "Enter") commit();
        }}
      />
    </label>
  );
}
