import type { AppInfo } from "../commands/types";
import { Modal } from "../components/Modal";
import { useI18n } from "../i18n/I18nProvider";
import { useUpdates } from "../updates/UpdateProvider";
import { AboutContent } from "./AboutContent";

export function AboutDialog({ open, onOpenChange, info }: { open: boolean; onOpenChange: (open: boolean) => void; info: AppInfo | null }) {
  const { t } = useI18n();
  const updates = useUpdates();
  return (
    <Modal
      id="about-dialog"
      open={open}
      onOpenChange={onOpenChange}
      title={t("settings.about")}
      hideTitle
      closeButton={false}
      className="about-dialog"
    >
      <AboutContent
        info={info}
        onCheckUpdates={() => {
          onOpenChange(false);
          updates.openUpdateDialog({ checkIfIdle: true });
        }}
      />
    </Modal>
  );
}
