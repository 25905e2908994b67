// Below both layouts: how far the run is, what was skipped, and the sizes before and after.
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes } from "../../lib/format";
import { ProgressBar } from "../shared/controls";
import type { Summary } from "./state";

export function SummaryBar({ summary, t }: { summary: Summary; t: TranslateFn }) {
  const { change } = summary;
  return (
    <footer className="summary-bar" data-testid="summary">
      <ProgressBar percent={summary.count > 0 ? (summary.finished / summary.count) * 100 : 0} className="summary-progress" />
      <span className="summary-count is-mono">{summary.finished} / {summary.count}</span>
      {summary.skipped > 0 && <span className="badge" data-testid="summary-skipped">{t("convert.summary.skipped", { count: summary.skipped })}</span>}
      <span className="summary-sizes is-mono">
        {change ? (
          <>{formatBytes(summary.doneBytesIn)} → {formatBytes(summary.doneBytesOut)} <span className="badge">{change.label}</span></>
        ) : formatBytes(summary.totalBytes)}
      </span>
    </footer>
  );
}
