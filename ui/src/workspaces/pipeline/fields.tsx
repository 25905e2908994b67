// Small fields of the pipeline's inspectors: a labelled row, a committed number, a segmented
// choice, a slider with its value and colour swatches.
import type { ReactNode } from "react";
import { SegmentedControl } from "../../components/SegmentedControl";
import { formatDecimal, formatPercent } from "../../lib/format";
import { FieldRow, Slider, TextInput } from "../shared/controls";

export const Row = ({ label, value, children }: { label: string; value?: ReactNode; children: ReactNode }) => (
  <FieldRow label={label} value={value}>
    {children}
  </FieldRow>
);

// Takes the typed value when it leaves the field or on Enter, held within min ... max.
export function NumberField({
  value,
  min,
  max,
  label,
  onChange,
  disabled,
}: {
  value: number;
  min: number;
  max: number;
  label: string;
  onChange: (value: number) => void;
  disabled?: boolean;
}) {
  const commit = (text: string) => {
    const n = Math.round(Number(text));
    onChange(Number.isFinite(n) && text.trim() !== "" ? Math.min(max, Math.max(min, n)) : min);
  };
  return (
    <input
      key={value}
      type="number"
      className="text-input"
      aria-label={label}
      defaultValue={value}
      min={min}
      max={max}
      disabled={disabled}
      onBlur={(event) => commit(event.target.value)}
      onKeyDown={(event) => {
        if (event.key === "Enter") commit(event.currentTarget.value);
      }}
    />
  );
}

export function Choice<T extends string>({
  label,
  value,
  options,
  onChange,
  disabled,
  id,
}: {
  label: string;
  value: T;
  options: readonly { value: T; label: string }[];
  onChange: (value: T) => void;
  disabled?: boolean;
  id?: string;
}) {
  return (
    <Row label={label}>
      <SegmentedControl
        size="small"
        id={id}
        ariaLabel={label}
        value={value}
        disabled={disabled}
        onChange={onChange}
        options={[...options]}
      />
    </Row>
  );
}

export function Range({
  label,
  value,
  min,
  max,
  step = 1,
  unit = "",
  onChange,
  disabled,
}: {
  label: string;
  value: number;
  min: number;
  max: number;
  step?: number;
  unit?: string;
  onChange: (value: number) => void;
  disabled?: boolean;
}) {
  return (
    <Row label={label} value={unit === "%" ? formatPercent(value) : `${formatDecimal(value, 2)}${unit}`}>
      <Slider label={label} value={value} min={min} max={max} step={step} disabled={disabled} onChange={onChange} />
    </Row>
  );
}

// Colour swatches beside a text field for any other colour; `testId` names the group.
export function SwatchField({
  label,
  value,
  swatches,
  onChange,
  disabled,
  testId,
}: {
  label: string;
  value: string;
  swatches: readonly string[];
  onChange: (color: string) => void;
  disabled?: boolean;
  testId?: string;
}) {
  return (
    <Row label={label}>
      <div className="pipeline-inline" data-testid={testId}>
        {swatches.map((color) => (
          <button
            key={color}
            type="button"
            className="pipeline-swatch"
            style={{ background: color }}
            aria-label={color}
            aria-pressed={value.toUpperCase() === color}
            disabled={disabled}
            onClick={() => onChange(color)}
          />
        ))}
        <TextInput value={value} disabled={disabled} label={label} onChange={onChange} />
      </div>
    </Row>
  );
}
