// The before/after divider at `position` percent of the stage: a slider for assistive technology
// whose arrows move it 2 % (10 % with Shift) and whose Home and End send it to an edge.
import { dividerKey } from "./zoomView";
import { formatPercent } from "../../lib/format";

export function CompareDivider({ position, label, onMove }: { position: number; label: string; onMove: (position: number) => void }) {
  return (
    <div
      className="compare-divider"
      style={{ left: `${position}%` }}
      role="slider"
      tabIndex={0}
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={Math.round(position)}
      aria-valuetext={formatPercent(position)}
      onKeyDown={(event) => {
        const next = dividerKey(position, event.key, event.shiftKey);
        if (next === null) return;
        event.preventDefault();
        onMove(next);
      }}
    >
      <span className="compare-handle" />
    </div>
  );
}
