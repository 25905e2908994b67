// The device-frame cache in the settings: what the catalog holds locally, a forced catalog
// check, the folder, and clearing.
import { FolderOpen, RefreshCw, Trash2 } from "lucide-react";
import clsx from "clsx";
import { useCallback, useEffect, useState } from "react";
import { errorText, mockupClearCache, mockupGetCatalog, mockupOpenCacheDir } from "../commands";
import { syncCatalogNow } from "../mockup/sync";
import type { MockupCatalog } from "../commands/types";
import { useI18n } from "../i18n/I18nProvider";
import { formatBytes } from "../lib/format";
import { notify } from "../shell/toast";

export function MockupCacheBlock() {
  const { t } = useI18n();
  const [catalog, setCatalog] = useState<MockupCatalog | null>(null);
  const [syncing, setSyncing] = useState(false);
  const [clearing, setClearing] = useState(false);

  const load = useCallback(() => mockupGetCatalog().then(setCatalog, () => setCatalog(null)), []);
  useEffect(() => void load(), [load]);

  const sync = async () => {
    setSyncing(true);
    const next = await syncCatalogNow(t);
    if (next) setCatalog(next);
    setSyncing(false);
  };

  const clear = async () => {
    setClearing(true);
    try {
      const answer = await mockupClearCache(false);
      await load();
      notify.success(t("settings.mockupCache.cleared", { size: formatBytes(answer.freedBytes) }));
    } catch (error) {
      notify.error(errorText(error));
    } finally {
      setClearing(false);
    }
  };

  const openFolder = () => mockupOpenCacheDir().catch((error) => notify.error(errorText(error)));

  return (
    <section id="mockup-cache" className="settings-block">
      <h3 className="settings-block-title">{t("settings.mockupCache.title")}</h3>
      <p id="mockup-cache-summary" className="settings-hint">
        {catalog
          ? t("settings.mockupCache.summary", {
              version: catalog.manifest.manifestVersion,
              count: catalog.cachedVariantKeys.length,
              size: formatBytes(catalog.cacheBytes),
            })
          : t("settings.mockupCache.empty")}
      </p>
      <div className="button-row">
        <button type="button" id="mockup-cache-sync" className="button" disabled={syncing} onClick={sync}>
          <RefreshCw size={14} className={clsx(syncing && "spin")} />
          {t("settings.mockupCache.sync")}
        </button>
        <button type="button" className="button" onClick={openFolder}>
          <FolderOpen size={14} />
          {t("settings.models.openFolder")}
        </button>
        <button
          type="button"
          id="mockup-cache-clear"
          className="button"
          disabled={clearing || !catalog || catalog.cacheBytes === 0}
          onClick={clear}
        >
          <Trash2 size={14} />
          {t("settings.mockupCache.clear")}
        </button>
      </div>
    </section>
  );
}
