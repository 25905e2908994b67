// The settings' model list: one group per tool, download, cancel and delete per entry.
import { Download, Trash2 } from "lucide-react";
import { desktop } from "../commands";
import { useI18n } from "../i18n/I18nProvider";
import { formatBytes } from "../lib/format";
import { Spinner } from "../components/Spinner";
import { groupModelsByTool, type ModelEntry } from "../models/entries";
import { ModelRow, StatusBadge, useEntryState } from "../models/ModelRow";
import { useModels } from "../models/ModelProvider";
import { isToolId, toolById } from "../shell/tools";

function EntryActions({ entry }: { entry: ModelEntry }) {
  const { t } = useI18n();
  const models = useModels();
  const { progress, error } = useEntryState(entry);
  const ids = entry.models.map((m) => m.id);
  const deleting = ids.some((id) => models.deletingById[id]);
  const blocked = !desktop || deleting;
  const remove = () =>
    void models.deleteModels(
      entry.installedModels.map((m) => m.id),
      entry.name,
    );
  if (progress.downloading) {
    return (
      <button type="button" className="button" onClick={() => models.cancelDownloads(ids)}>
        {t("settings.models.cancel")}
      </button>
    );
  }
  if (entry.allInstalled) {
    return (
      <button type="button" className="button" disabled={blocked} onClick={remove}>
        {deleting ? <Spinner /> : <Trash2 size={14} />}
        {deleting ? t("settings.models.deleting") : t("settings.models.delete")}
      </button>
    );
  }
  return (
    <>
      {entry.installedCount > 0 && (
        <button type="button" className="icon-button" aria-label={t("settings.models.delete")} disabled={blocked} onClick={remove}>
          <Trash2 size={14} />
        </button>
      )}
      <button
        type="button"
        className="button is-primary"
        disabled={blocked}
        onClick={() =>
          void models.downloadModels(
            entry.missingModels.map((m) => m.id),
            entry.name,
          )
        }
      >
        <Download size={14} />
        {error ? t("settings.models.retry") : t("settings.models.download")}
      </button>
    </>
  );
}

export function ModelsSection() {
  const { t } = useI18n();
  const models = useModels();
  const groups = groupModelsByTool(models.models);
  const stored = models.models.filter((m) => m.installed).reduce((sum, m) => sum + (m.installedBytes ?? m.sizeBytes), 0);
  return (
    <div className="settings-section" data-section="models">
      <h2 className="settings-heading">{t("settings.models")}</h2>
      <p className="settings-hint">{t("settings.models.description")}</p>
      {!desktop && <p className="settings-note">{t("settings.models.desktopOnly")}</p>}
      {models.models.length === 0 && !models.loading && <p className="settings-hint">{t("settings.models.empty")}</p>}
      {groups.map((group) => (
        <section key={group.toolId} className="model-group" data-tool={group.toolId}>
          <h3 className="settings-block-title">{isToolId(group.toolId) ? t(toolById(group.toolId)!.labelKey) : group.toolId}</h3>
          {group.entries.map((entry) => (
            <ModelRow key={entry.key} entry={entry} badge={<StatusBadge entry={entry} />} actions={<EntryActions entry={entry} />} />
          ))}
        </section>
      ))}
      <footer className="settings-footer">
        <span>{stored > 0 ? t("settings.models.storageUsed", { size: formatBytes(stored) }) : t("settings.models.storageEmpty")}</span>
        {desktop && (
          <button type="button" className="link-button" onClick={() => void models.openModelsFolder()}>
            {t("settings.models.openFolder")}
          </button>
        )}
      </footer>
    </div>
  );
}
