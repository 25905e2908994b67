// Below every layout: how far the run is, and the tiles written so far or, before any, planned.
import type { TranslateFn } from "../../i18n/I18nProvider";
import { ProgressBar } from "../shared/controls";
import type { SplitSummary } from "./state";

export function SplitSummaryBar({ summary, t }: { summary: SplitSummary; t: TranslateFn }) {
  const percent = summary.count > 0 ? Math.round((summary.finished / summary.count) * 100) : 0;
  return (
    <footer className="summary-bar" data-testid="summary">
      <ProgressBar percent={percent} className="summary-progress" />
      <span className="summary-count is-mono">
        {summary.finished} / {summary.count}
      </span>
      <span className="summary-sizes is-mono" data-testid="summary-tiles">
        {summary.done > 0
          ? t("split.status.done", { count: summary.producedTiles })
          : t("split.totalTiles", { count: summary.plannedTiles })}
      </span>
    </footer>
  );
}
