// Sizes, dimensions and colours as the interface writes them.

import { formatNumber } from "../i18n/numbers";

// The language sizes are written in ("1,5 MB" in German); the interface sets it with the language.
let numberLocale = "en";
export const setNumberLocale = (tag: string): void => {
  numberLocale = tag;
};

// A number with exactly `digits` decimals, ungrouped, the language's way.
const fixed = (value: number, digits: number) =>
  formatNumber(value, numberLocale, { useGrouping: false, minimumFractionDigits: digits, maximumFractionDigits: digits });

// A number with at most `digits` decimals (exactly `digits` with `fixedDigits`), ungrouped, the
// language's way ("3,2" in German).
export const formatDecimal = (value: number, digits = 0, fixedDigits = false): string =>
  formatNumber(value, numberLocale, { useGrouping: false, minimumFractionDigits: fixedDigits ? digits : 0, maximumFractionDigits: digits });

// A share given in percent, written as the language writes percentages: its decimal mark, its
// spacing and its side for the sign ("45%", "45 %" in German and French, "%45" in Turkish).
// `signed` puts a "+" before values above 0.
export const formatPercent = (percent: number, digits = 0, signed = false): string =>
  formatNumber(percent / 100, numberLocale, {
    style: "percent",
    useGrouping: false,
    minimumFractionDigits: digits,
    maximumFractionDigits: digits,
    signDisplay: signed ? "exceptZero" : "auto",
  });

// "—" for anything that is not a finite number above 0; bytes below 1 KiB; KB below 1 MiB; MB
// beyond (there is no larger unit). One decimal below 10, whole numbers from 10 on.
export function formatBytes(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return "—";
  if (bytes < 1024) return `${fixed(bytes, 0)} B`;
  const scaled = (value: number) => (value < 10 ? fixed(value, 1) : fixed(Math.round(value), 0));
  const kib = bytes / 1024;
  if (kib < 1024) return `${scaled(kib)} KB`;
  return `${scaled(kib / 1024)} MB`;
}

export const formatDimensions = (width: number, height: number): string => `${width} × ${height}`;

export const clamp = (value: number, low: number, high: number): number => Math.min(high, Math.max(low, value));

export interface SizeChange {
  kind: "unchanged" | "smaller" | "larger";
  percent: number;
  label: string;
}

// How much smaller or larger a file became; a change that rounds to 0 % still says which way.
export function sizeChangeLabel(before: number, after: number): SizeChange {
  if (before <= 0 || before === after) return { kind: "unchanged", percent: 0, label: formatPercent(0) };
  if (after < before) {
    const percent = Math.round(((before - after) / before) * 100);
    return { kind: "smaller", percent, label: `−${percent === 0 ? `<${formatPercent(1)}` : formatPercent(percent)}` };
  }
  const percent = Math.round(((after - before) / before) * 100);
  return { kind: "larger", percent, label: `+${percent === 0 ? `<${formatPercent(1)}` : formatPercent(percent)}` };
}

// "#" and six upper-case hexadecimal digits from "abc", "#A1B2C3" and the like; null otherwise.
export function normalizeHexColor(text: string): string | null {
  const digits = text.trim().replace(/^#/, "");
  if (/^[0-9a-fA-F]{6}$/.test(digits)) return `#${digits.toUpperCase()}`;
  if (/^[0-9a-fA-F]{3}$/.test(digits))
    return `#${[...digits]
      .map((d) => d + d)
      .join("")
      .toUpperCase()}`;
  return null;
}

// Milliseconds below a second, seconds with one decimal from there on.
export const formatElapsed = (ms: number): string => (Math.round(ms) < 1000 ? `${Math.round(ms)} ms` : `${fixed(ms / 1000, 1)} s`);
