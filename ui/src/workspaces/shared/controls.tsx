// The small controls every workspace shares: inspector blocks, field rows, switch, slider,
// text input, progress bar, format badge and the remove button.
import * as RadixSlider from "@radix-ui/react-slider";
import * as RadixSwitch from "@radix-ui/react-switch";
import clsx from "clsx";
import { RotateCcw, X } from "lucide-react";
import type { ReactNode } from "react";
import { Tip } from "../../components/Tip";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatLabel } from "./formats";

/** A tool's parameters panel: the header with its reset button, the groups, and the run footer below. */
export function ParamsInspector({
  t,
  onReset,
  disabled,
  footer,
  children,
}: {
  t: TranslateFn;
  onReset: () => void;
  disabled: boolean;
  footer: ReactNode;
  children: ReactNode;
}) {
  return (
    <aside className="inspector" data-testid="inspector">
      <InspectorHeader
        title={t("inspector.params")}
        resetLabel={t("inspector.reset")}
        resetHint={t("inspector.resetHint")}
        onReset={onReset}
        disabled={disabled}
      />
      <div className="inspector-body">{children}</div>
      {footer}
    </aside>
  );
}

export function InspectorHeader({
  title,
  resetLabel,
  resetHint,
  onReset,
  disabled,
}: {
  title: string;
  resetLabel: string;
  resetHint: string;
  onReset: () => void;
  disabled?: boolean;
}) {
  return (
    <header className="inspector-header">
      <h2>{title}</h2>
      <Tip label={resetHint}>
        <button type="button" className="icon-button" aria-label={resetLabel} disabled={disabled} onClick={onReset} data-action="reset">
          <RotateCcw size={15} />
        </button>
      </Tip>
    </header>
  );
}

export function InspectorSection({ title, hint, children }: { title: string; hint?: ReactNode; children: ReactNode }) {
  return (
    <section className="inspector-section">
      <div className="inspector-section-title">
        <h3>{title}</h3>
        {hint !== undefined && <span className="inspector-section-hint">{hint}</span>}
      </div>
      {children}
    </section>
  );
}

export function FieldRow({
  label,
  value,
  htmlFor,
  children,
}: {
  label: string;
  value?: ReactNode;
  htmlFor?: string;
  children?: ReactNode;
}) {
  return (
    <div className="field-row">
      <div className="field-row-head">
        <label htmlFor={htmlFor}>{label}</label>
        {value !== undefined && <span className="field-row-value">{value}</span>}
      </div>
      {children}
    </div>
  );
}

export function Switch({
  checked,
  onChange,
  disabled,
  id,
  label,
}: {
  checked: boolean;
  onChange: (checked: boolean) => void;
  disabled?: boolean;
  id?: string;
  label?: string;
}) {
  return (
    <RadixSwitch.Root id={id} className="switch" checked={checked} onCheckedChange={onChange} disabled={disabled} aria-label={label}>
      <RadixSwitch.Thumb className="switch-thumb" />
    </RadixSwitch.Root>
  );
}

export function Slider({
  value,
  onChange,
  min = 0,
  max = 100,
  step = 1,
  disabled,
  id,
  label,
}: {
  value: number;
  onChange: (value: number) => void;
  min?: number;
  max?: number;
  step?: number;
  disabled?: boolean;
  id?: string;
  label?: string;
}) {
  return (
    <RadixSlider.Root
      id={id}
      className="slider"
      value={[value]}
      min={min}
      max={max}
      step={step}
      disabled={disabled}
      onValueChange={([next]) => onChange(next)}
    >
      <RadixSlider.Track className="slider-track">
        <RadixSlider.Range className="slider-range" />
      </RadixSlider.Track>
      <RadixSlider.Thumb className="slider-thumb" aria-label={label} />
    </RadixSlider.Root>
  );
}

export function TextInput({
  value,
  onChange,
  placeholder,
  disabled,
  invalid,
  id,
  label,
}: {
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  disabled?: boolean;
  invalid?: boolean;
  id?: string;
  label?: string;
}) {
  return (
    <input
      id={id}
      type="text"
      className={clsx("text-input", invalid && "is-invalid")}
      value={value}
      placeholder={placeholder}
      disabled={disabled}
      aria-invalid={invalid || undefined}
      aria-label={label}
      spellCheck={false}
      autoComplete="off"
      onChange={(event) => onChange(event.target.value)}
    />
  );
}

export function ProgressBar({ percent, className }: { percent: number; className?: string }) {
  const value = Math.max(0, Math.min(100, percent));
  return (
    <div className={clsx("progress", className)} role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.round(value)}>
      <div className="progress-indicator" style={{ transform: `translateX(-${100 - value}%)` }} />
    </div>
  );
}

export function FormatBadge({ format }: { format: string | null }) {
  return <span className={clsx("format-badge", format && `format-${format}`)}>{formatLabel(format)}</span>;
}

export function RemoveButton({
  label,
  tooltip,
  onRemove,
  disabled,
}: {
  label: string;
  tooltip: string;
  onRemove: () => void;
  disabled?: boolean;
}) {
  return (
    <Tip lazy label={tooltip}>
      <button
        type="button"
        className="remove-button"
        aria-label={label}
        disabled={disabled}
        data-action="remove"
        onClick={(event) => {
          event.stopPropagation();
          onRemove();
        }}
      >
        <X size={12} />
      </button>
    </Tip>
  );
}
