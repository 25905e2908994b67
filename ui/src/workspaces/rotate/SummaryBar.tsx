// Below the cards: how far the run is, how many cards are adjusted, done and skipped.
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes } from "../../lib/format";
import { ProgressBar } from "../shared/controls";
import type { Summary } from "./state";

export function SummaryBar({ summary, t }: { summary: Summary; t: TranslateFn }) {
  return (
    <footer className="summary-bar" data-testid="summary">
      <ProgressBar percent={summary.count > 0 ? (summary.finished / summary.count) * 100 : 0} className="summary-progress" />
      <span className="summary-count is-mono">
        {summary.finished} / {summary.count}
      </span>
      {summary.modified > 0 && (
        <span className="badge" data-testid="summary-modified">
          {t("rotate.summary.modified", { count: summary.modified })}
        </span>
      )}
      {summary.done > 0 && (
        <span className="badge is-smaller" data-testid="summary-done">
          {t("rotate.summary.done", { count: summary.done })}
        </span>
      )}
      {summary.skipped > 0 && (
        <span className="badge" data-testid="summary-skipped">
          {t("convert.summary.skipped", { count: summary.skipped })}
        </span>
      )}
      <span className="summary-sizes is-mono">{formatBytes(summary.totalBytes)}</span>
    </footer>
  );
}
