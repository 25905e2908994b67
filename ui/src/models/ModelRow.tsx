// One model entry (a model, or a bundle of them) with its size, state and progress; shared by
// the settings and the download prompt.
import clsx from "clsx";
import type { ReactNode } from "react";
import { useI18n } from "../i18n/I18nProvider";
import { formatBytes } from "../lib/format";
import { Spinner } from "../components/Spinner";
import { entryProgress, type ModelEntry } from "./entries";
import { isNetworkFailure } from "../lib/problems";
import { useModels } from "./ModelProvider";

export function useEntryState(entry: ModelEntry) {
  const { progressById, downloadingIds, errorById } = useModels();
  const progress = entryProgress(entry, progressById, downloadingIds);
  const error = progress.downloading ? null : (entry.models.map((m) => errorById[m.id]).find((e) => e) ?? null);
  return { progress, error };
}

export function ModelRow({ entry, badge, actions }: { entry: ModelEntry; badge: ReactNode; actions?: ReactNode }) {
  const { t } = useI18n();
  const { progress, error } = useEntryState(entry);
  const models = useModels();
  return (
    <div className={clsx("model-row", progress.downloading && "is-downloading")} data-entry={entry.key}>
      {progress.downloading && <div className="model-row-fill" style={{ width: `${progress.percent}%` }} />}
      <div className="model-row-text">
        <div className="model-row-name">
          {entry.name}
          {badge}
        </div>
        <div className="model-row-meta">
          {formatBytes(entry.totalSizeBytes)}
          {entry.models.length > 1 && ` · ${t("settings.models.filesCount", { count: entry.models.length })}`}
        </div>
        {error &&
          (isNetworkFailure(error) ? (
            <div className="model-row-error" data-testid="model-offline">
              <span>{t("problem.offline")}</span>{" "}
              <button
                type="button"
                className="link-button"
                onClick={() =>
                  void models.downloadModels(
                    entry.models.map((m) => m.id),
                    entry.name,
                  )
                }
              >
                {t("problem.retry")}
              </button>
              <div className="model-row-error-detail">{error}</div>
            </div>
          ) : (
            <div className="model-row-error">{error}</div>
          ))}
      </div>
      {actions && <div className="model-row-actions">{actions}</div>}
    </div>
  );
}

// The badge of the settings list: progress while downloading, else the installed state.
export function StatusBadge({ entry }: { entry: ModelEntry }) {
  const { t } = useI18n();
  const { progress } = useEntryState(entry);
  if (progress.downloading) {
    return (
      <span className="badge is-busy">
        <Spinner size={11} />
        {progress.verifying ? t("settings.models.status.verifying") : t("settings.models.status.downloading")}{" "}
        {Math.round(progress.percent)}%
      </span>
    );
  }
  if (entry.allInstalled) return <span className="badge is-done">{t("settings.models.status.installed")}</span>;
  if (entry.partiallyInstalled) {
    return (
      <span className="badge">{t("settings.models.status.partial", { installed: entry.installedCount, total: entry.models.length })}</span>
    );
  }
  return <span className="badge is-muted">{t("settings.models.status.notInstalled")}</span>;
}
