// The editor's number fields: whole numbers, followed live while the entry is in range, and on
// leaving the field clamped to the range, an unreadable entry counting as the fallback.
import { NumberField } from "../crop/controls";
import { wholeEntry } from "./naming";

export function WholeField({
  range,
  fallback,
  ...field
}: {
  id: string;
  label: string;
  prefix?: string;
  value: number;
  range: { min: number; max: number };
  fallback: number;
  onChange: (value: number) => void;
}) {
  return <NumberField {...field} range={range} settle={(text) => wholeEntry(text, range.min, range.max, fallback)} />;
}
