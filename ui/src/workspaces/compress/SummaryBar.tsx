// Below every layout: how far the run is and what it saved over the finished items.
import clsx from "clsx";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes } from "../../lib/format";
import { ProgressBar } from "../shared/controls";
import type { Summary } from "./state";

export function SummaryBar({ summary, t }: { summary: Summary; t: TranslateFn }) {
  const { change } = summary;
  const percent = change && change.percent === 0 ? "<1" : String(change?.percent ?? 0);
  return (
    <footer className="summary-bar" data-testid="summary">
      <ProgressBar percent={summary.count > 0 ? (summary.finished / summary.count) * 100 : 0} className="summary-progress" />
      <span className="summary-count is-mono">{summary.finished} / {summary.count}</span>
      <span className="summary-sizes is-mono">
        {change ? (
          <>
            {formatBytes(summary.doneBytesIn)} → {formatBytes(summary.doneBytesOut)}
            <span className={clsx("badge", `is-${change.kind}`)} data-testid="summary-badge">
              {change.kind === "smaller" ? t("compress.summary.saved", { percent })
                : change.kind === "larger" ? t("compress.summary.larger", { percent })
                : t("compress.summary.unchanged")}
            </span>
          </>
        ) : formatBytes(summary.totalBytes)}
      </span>
    </footer>
  );
}
