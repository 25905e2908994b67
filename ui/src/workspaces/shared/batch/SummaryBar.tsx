// Below every layout of a batch workspace: how far the run is and what it saved over the
// finished items.
import clsx from "clsx";
import type { ReactNode } from "react";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { formatBytes, formatPercent } from "../../../lib/format";
import { ProgressBar } from "../controls";
import type { Summary } from "./summary";

/** Message keys of the worded badge: "{percent}% smaller", "+{percent}% larger", "Unchanged". */
export interface SummaryTexts {
  saved: string;
  larger: string;
  unchanged: string;
}

/**
 * The progress bar, finished / count, and at the right the done items' sizes with a badge of
 * their change (worded with `texts`, else the bare size-change label), or the list's total.
 * `children` go before the sizes (a tool's own badges, such as a count of skipped items).
 */
export function SummaryBar({
  summary,
  t,
  texts,
  children,
}: {
  summary: Summary;
  t: TranslateFn;
  texts?: SummaryTexts;
  children?: ReactNode;
}) {
  const { change } = summary;
  const percent = change && change.percent === 0 ? `<${formatPercent(1)}` : formatPercent(change?.percent ?? 0);
  const words =
    change && texts
      ? change.kind === "smaller"
        ? t(texts.saved, { percent })
        : change.kind === "larger"
          ? t(texts.larger, { percent })
          : t(texts.unchanged)
      : change?.label;
  return (
    <footer className="summary-bar" data-testid="summary">
      <ProgressBar percent={summary.count > 0 ? (summary.finished / summary.count) * 100 : 0} className="summary-progress" />
      <span className="summary-count is-mono">
        {summary.finished} / {summary.count}
      </span>
      {children}
      <span className="summary-sizes is-mono">
        {change ? (
          <>
            {formatBytes(summary.doneBytesIn)} → {formatBytes(summary.doneBytesOut)}
            <span className={clsx("badge", `is-${change.kind}`)} data-testid="summary-badge">
              {words}
            </span>
          </>
        ) : (
          formatBytes(summary.totalBytes)
        )}
      </span>
    </footer>
  );
}
