// Below every layout: what the export is doing, what the done stickers weigh and took, and how
// far the export is.
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, formatElapsed } from "../../lib/format";
import type { Summary } from "../shared/batch";
import { ProgressBar } from "../shared/controls";
import { isReady, type OutlineItem } from "./state";

/** Finished over total while exporting; otherwise full only once every item is done. */
export function progressPercent(summary: Summary, running: boolean): number {
  if (summary.count === 0) return 0;
  if (running) return Math.round((summary.finished / summary.count) * 100);
  return summary.done === summary.count ? 100 : 0;
}

export function OutlineSummary({
  items,
  summary,
  running,
  t,
}: {
  items: readonly OutlineItem[];
  summary: Summary;
  running: boolean;
  t: TranslateFn;
}) {
  const runningItem = items.find((item) => item.status === "running");
  const elapsed = items.reduce((sum, item) => sum + (item.status === "done" ? (item.elapsedMs ?? 0) : 0), 0);
  const status = running
    ? runningItem
      ? t("outline.status.exportingFile", { name: runningItem.name })
      : t("outline.status.running")
    : summary.done > 0
      ? t("outline.status.completedSummary", { done: summary.done, total: summary.count })
      : t("outline.status.readySummary", { count: items.filter(isReady).length });
  return (
    <footer className="summary-bar" data-testid="summary">
      <ProgressBar percent={progressPercent(summary, running)} className="summary-progress" />
      <span className="summary-count">{status}</span>
      <span className="summary-sizes is-mono">
        {summary.done > 0
          ? `${formatBytes(summary.doneBytesIn)} → ${formatBytes(summary.doneBytesOut)} · ${formatElapsed(elapsed)}`
          : `${summary.finished} / ${summary.count}`}
      </span>
    </footer>
  );
}
