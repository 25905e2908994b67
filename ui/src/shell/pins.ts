// The tools pinned to the rail: read with guards, changed by pure steps, stored after each
// change.
import { DEFAULT_PINNED_TOOLS, isToolId, type ToolId } from "./tools";
import { RAIL_PINNED_KEY } from "../lib/preferences";
import { readStored, writeStored } from "../lib/storage";

// Missing or unparsable text, or a value that is not an array, gives the defaults; an array
// keeps its known tool ids once each, in their first order (an empty array stays empty).
export function parsePinnedTools(stored: string | null): ToolId[] {
  if (stored === null) return [...DEFAULT_PINNED_TOOLS];
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return [...DEFAULT_PINNED_TOOLS];
  }
  if (!Array.isArray(value)) return [...DEFAULT_PINNED_TOOLS];
  const kept: ToolId[] = [];
  for (const entry of value) if (isToolId(entry) && !kept.includes(entry)) kept.push(entry);
  return kept;
}

export const readPinnedTools = (): ToolId[] => parsePinnedTools(readStored(RAIL_PINNED_KEY));
export const writePinnedTools = (pins: readonly ToolId[]): void => writeStored(RAIL_PINNED_KEY, JSON.stringify(pins));

// Unpinning removes the tool; pinning appends it to the end of the rail.
export function togglePinnedTool(pins: readonly ToolId[], id: ToolId): ToolId[] {
  return pins.includes(id) ? pins.filter((p) => p !== id) : [...pins, id];
}

// One place up (-1) or down (+1); a move past either end changes nothing.
export function movePinnedTool(pins: readonly ToolId[], id: ToolId, delta: -1 | 1): ToolId[] {
  const from = pins.indexOf(id);
  const to = from + delta;
  if (from < 0 || to < 0 || to >= pins.length) return [...pins];
  const next = [...pins];
  [next[from], next[to]] = [next[to], next[from]];
  return next;
}
