// Equal-width options over a highlight that slides to the chosen one (a spring that keeps its
// velocity when the choice changes mid-way). An option without a label shows its icon, and its
// accessible label as a tooltip. The control is one Tab stop; the arrow keys move the choice.
import { motion, useReducedMotion } from "motion/react";
import clsx from "clsx";
import type { ReactNode } from "react";
import { Tip } from "./Tip";
import { onRadioGroupKeyDown, radioTabIndex } from "./radioGroup";

export interface Segment<T extends string> {
  value: T;
  label?: string;
  ariaLabel?: string;
  icon?: ReactNode;
  disabled?: boolean; // this option alone cannot be chosen
}

export function SegmentedControl<T extends string>({
  options,
  value,
  onChange,
  disabled,
  size = "medium",
  id,
  ariaLabel,
}: {
  options: readonly Segment<T>[];
  value: T | null;
  onChange: (value: T) => void;
  disabled?: boolean;
  size?: "small" | "medium";
  id?: string;
  ariaLabel?: string;
}) {
  const reduced = useReducedMotion();
  const index = options.findIndex((option) => option.value === value);
  const enabled = (i: number) => !(disabled || options[i].disabled);
  return (
    <div
      id={id}
      role="radiogroup"
      aria-label={ariaLabel}
      className={clsx("segmented", `segmented-${size}`, disabled && "is-disabled")}
      style={{ gridTemplateColumns: `repeat(${options.length}, 1fr)` }}
      onKeyDown={(event) => onRadioGroupKeyDown(event)}
    >
      {index >= 0 && (
        // Positioned in units of its own width, so no layout needs measuring.
        <motion.span
          className="segment-highlight"
          aria-hidden="true"
          style={{ width: `calc((100% - 4px) / ${options.length})` }}
          initial={false}
          animate={{ x: `${index * 100}%` }}
          transition={reduced ? { duration: 0 } : { type: "spring", stiffness: 520, damping: 40 }}
        />
      )}
      {options.map((option, i) => {
        const selected = option.value === value;
        const button = (
          <button
            key={option.value}
            type="button"
            role="radio"
            aria-checked={selected}
            aria-label={option.label ? undefined : option.ariaLabel}
            title={option.label}
            data-value={option.value}
            tabIndex={radioTabIndex(i, index, enabled)}
            className={clsx("segment", selected && "is-selected")}
            disabled={disabled || option.disabled}
            onClick={() => !(disabled || option.disabled) && onChange(option.value)}
          >
            {option.icon}
            {option.label && <span>{option.label}</span>}
          </button>
        );
        return option.label ? (
          button
        ) : (
          <Tip key={option.value} label={option.ariaLabel}>
            {button}
          </Tip>
        );
      })}
    </div>
  );
}
