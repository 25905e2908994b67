// The line under the stage: how far the export is, what it wrote, and the selected output's reveal.
import { FolderOpen } from "lucide-react";
import { errorText, revealInFinder } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes } from "../../lib/format";
import { notify } from "../../shell/toast";
import { ProgressBar } from "../shared/controls";
import { footerCounts, type MosaicItem } from "./state";
import type { FaceMosaicModel } from "./tool";

export function FaceMosaicFooter({ model, selected, t }: { model: FaceMosaicModel; selected: MosaicItem | null; t: TranslateFn }) {
  const { items, running } = model;
  const { total, ready, exported, failed } = footerCounts(items);
  const out = items.reduce((sum, i) => sum + (i.status === "done" ? (i.bytesOut ?? 0) : 0), 0);
  const text = running
    ? t("faceMosaic.status.exporting", { done: exported + failed, total })
    : exported > 0
      ? t("faceMosaic.status.exported", { done: exported, total })
      : t("faceMosaic.status.ready", { count: ready });
  const shown = running || exported + failed > 0;
  const output = selected?.status === "done" ? selected.outputPath : null;
  return (
    <footer className="summary-bar" data-testid="summary">
      <ProgressBar percent={shown && total > 0 ? Math.round(((exported + failed) / total) * 100) : 0} className="summary-progress" />
      <span className="summary-count is-mono">
        {text}
        {failed > 0 && ` · ${t("faceMosaic.status.failed", { count: failed })}`}
        {out > 0 && ` · ${formatBytes(out)}`}
      </span>
      {output && (
        <button
          type="button"
          className="button is-small"
          onClick={() => revealInFinder(output).catch((error: unknown) => notify.error(errorText(error)))}
          data-action="reveal-output"
        >
          <FolderOpen size={14} /> {t("compress.menu.reveal")}
        </button>
      )}
    </footer>
  );
}
