// The foot of a batch inspector: the run button with its shortcut, or, while running, the
// running label and cancel.
import { Play } from "lucide-react";
import { Spinner } from "../../components/Spinner";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { shortcutLabel } from "../../shell/platform";
import { usePlatform } from "../../shell/usePlatform";

export function RunFooter({ t, running, cancelling, canRun, runLabel, runningLabel, onRun, onCancel }: {
  t: TranslateFn; running: boolean; cancelling: boolean; canRun: boolean; runLabel: string; runningLabel: string;
  onRun: () => void; onCancel: () => void;
}) {
  const platform = usePlatform();
  return (
    <footer className="inspector-actions">
      {running ? (
        <div className="button-row is-stretched">
          <button type="button" className="button is-primary" disabled data-action="running">
            <Spinner />{cancelling ? t("batch.cancelling") : runningLabel}
          </button>
          <button type="button" className="button" disabled={cancelling} onClick={onCancel} data-action="cancel">
            {t("settings.models.cancel")}
          </button>
        </div>
      ) : (
        <button type="button" className="button is-primary is-wide" disabled={!canRun} onClick={onRun} data-action="run">
          <Play size={14} />{runLabel}
          <kbd className="shortcut">{shortcutLabel("↵", platform)}</kbd>
        </button>
      )}
    </footer>
  );
}
