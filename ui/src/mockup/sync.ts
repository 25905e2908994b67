// A forced catalog check as the user starts it (the settings' block and the workspace's sync
// button): the toast its outcome deserves, and the catalog afterwards.
import { errorText, mockupSyncCatalog } from "../commands";
import type { MockupCatalog } from "../commands/types";
import type { TranslateFn } from "../i18n/I18nProvider";
import { notify } from "../shell/toast";

export async function syncCatalogNow(t: TranslateFn): Promise<MockupCatalog | null> {
  try {
    const answer = await mockupSyncCatalog(true);
    if (answer.status === "updated") notify.success(t("mockup.catalog.updatedToast", { version: answer.manifestVersion }));
    else if (answer.status === "notModified") notify.info(t("mockup.catalog.upToDateToast"));
    else if (answer.error) notify.error(answer.error);
    return answer.catalog;
  } catch (error) {
    notify.error(errorText(error));
    return null;
  }
}
