// The prompt that offers a tool's missing models (or an exact list of them) for download.
import { useEffect, useRef } from "react";
import { desktop } from "../commands";
import { Modal } from "../components/Modal";
import { Spinner } from "../components/Spinner";
import { useI18n } from "../i18n/I18nProvider";
import { formatBytes } from "../lib/format";
import { entryProgress, groupModelEntries, requiredModelsFor } from "./entries";
import { ModelRow } from "./ModelRow";
import { useModels } from "./ModelProvider";

export interface PromptTarget {
  tool?: string;
  modelIds?: readonly string[];
}

export function ModelDownloadPrompt({ target, onClose }: { target: PromptTarget | null; onClose: () => void }) {
  const { t } = useI18n();
  const models = useModels();
  const shown = !target
    ? []
    : target.modelIds && target.modelIds.length > 0
      ? models.models.filter((m) => target.modelIds!.includes(m.id))
      : requiredModelsFor(models.models, target.tool ?? "");
  const entries = groupModelEntries(shown);
  const missing = shown.filter((m) => !m.installed);
  const all = entryProgress({ models: shown }, models.progressById, models.downloadingIds);
  const open = target !== null && shown.length > 0;

  // A download finished from anywhere closes the prompt.
  useEffect(() => {
    if (target && shown.length > 0 && missing.length === 0) onClose();
  }, [target, shown.length, missing.length, onClose]);

  // The download outlives the prompt: when it ends, close only the prompt that started it, not
  // one opened meanwhile for another tool.
  const targetRef = useRef(target);
  targetRef.current = target;
  const download = async () => {
    const started = target;
    const label = entries.length === 1 ? entries[0].name : undefined;
    if (
      (await models.downloadModels(
        missing.map((m) => m.id),
        label,
      )) &&
      targetRef.current === started
    )
      onClose();
  };

  return (
    <Modal
      id="model-prompt"
      open={open}
      onOpenChange={(next) => !next && onClose()}
      title={t("models.prompt.title")}
      description={t("models.prompt.description")}
      className="model-prompt"
    >
      <div className="model-prompt-rows">
        {entries.map((entry) => (
          <ModelRow key={entry.key} entry={entry} badge={entryBadge(entry, t, models)} />
        ))}
      </div>
      <p className="settings-hint">{desktop ? t("models.prompt.manageHint") : t("settings.models.desktopOnly")}</p>
      <div className="modal-actions">
        {all.downloading ? (
          <>
            <button type="button" className="button" onClick={() => models.cancelDownloads(shown.map((m) => m.id))}>
              {t("models.prompt.cancel")}
            </button>
            <button type="button" className="button is-primary" disabled>
              <Spinner />
              {all.verifying ? t("models.prompt.verifying") : `${t("models.prompt.downloading")} ${Math.round(all.percent)}%`}
            </button>
          </>
        ) : (
          <>
            <button type="button" className="button" onClick={onClose}>
              {t("models.prompt.later")}
            </button>
            <button type="button" className="button is-primary" disabled={!desktop || missing.length === 0} onClick={download}>
              {t("models.prompt.download", { size: formatBytes(missing.reduce((sum, m) => sum + m.sizeBytes, 0)) })}
            </button>
          </>
        )}
      </div>
    </Modal>
  );
}

function entryBadge(
  entry: ReturnType<typeof groupModelEntries>[number],
  t: ReturnType<typeof useI18n>["t"],
  models: ReturnType<typeof useModels>,
) {
  if (entry.allInstalled) return <span className="badge is-done">{t("settings.models.status.installed")}</span>;
  const downloading = entryProgress(entry, models.progressById, models.downloadingIds).downloading;
  if (entry.partiallyInstalled && !downloading) {
    return (
      <span className="badge">{t("settings.models.status.partial", { installed: entry.installedCount, total: entry.models.length })}</span>
    );
  }
  return null;
}
