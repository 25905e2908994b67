// Below a model tool's list: how far the run is, the item at work, and what the done items weigh
// and took. No saving badge: a model's output is a new picture rather than a smaller one.
import { formatBytes, formatElapsed } from "../../../lib/format";
import { ProgressBar } from "../controls";
import type { Summary } from "./summary";

export interface ModelSummaryItem {
  name: string;
  status: string;
  elapsedMs?: number | null;
}

/**
 * `percent` overrides finished over count (a tool that reports within an item counts its part);
 * `runningLabel` names the item at work (its name unless given).
 */
export function ModelBatchSummary<I extends ModelSummaryItem>({
  summary,
  items,
  percent,
  runningLabel = (item) => item.name,
}: {
  summary: Summary;
  items: readonly I[];
  percent?: number;
  runningLabel?: (item: I) => string;
}) {
  const running = items.find((item) => item.status === "running");
  const elapsed = items.reduce((sum, item) => sum + (item.status === "done" ? (item.elapsedMs ?? 0) : 0), 0);
  const shown = percent ?? (summary.count > 0 ? Math.min(100, (summary.finished / summary.count) * 100) : 0);
  return (
    <footer className="summary-bar" data-testid="summary">
      <ProgressBar percent={shown} className="summary-progress" />
      <span className="summary-count is-mono">
        {summary.finished} / {summary.count}
        {running && ` · ${runningLabel(running)}`}
      </span>
      <span className="summary-sizes is-mono">
        {summary.done > 0
          ? `${formatBytes(summary.doneBytesIn)} → ${formatBytes(summary.doneBytesOut)}${elapsed > 0 ? ` · ${formatElapsed(elapsed)}` : ""}`
          : formatBytes(summary.totalBytes)}
      </span>
    </footer>
  );
}
