// The keyboard of a before/after divider: arrows move it 2 % (10 % with Shift), Home and End
// send it to an edge.
import type { KeyboardEvent } from "react";
import { clamp } from "../../lib/format";

// The divider's next position for the key, or null when the key is not the divider's.
export function dividerKey(event: KeyboardEvent, position: number): number | null {
  const step = event.shiftKey ? 10 : 2;
  const next = event.key === "ArrowLeft" ? position - step : event.key === "ArrowRight" ? position + step
    : event.key === "Home" ? 0 : event.key === "End" ? 100 : null;
  if (next === null) return null;
  event.preventDefault();
  return clamp(next, 0, 100);
}
