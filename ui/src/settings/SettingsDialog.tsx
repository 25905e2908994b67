// The settings: Appearance, Models and About beside a list of the sections.
import * as Dialog from "@radix-ui/react-dialog";
import { Cpu, Info, Palette } from "lucide-react";
import clsx from "clsx";
import { useEffect } from "react";
import type { AppInfo } from "../commands/types";
import { ModalClose } from "../components/Modal";
import { useI18n } from "../i18n/I18nProvider";
import { useModels } from "../models/ModelProvider";
import { useUpdates } from "../updates/UpdateProvider";
import { AboutContent } from "./AboutContent";
import { AppearanceSection } from "./AppearanceSection";
import { ModelsSection } from "./ModelsSection";

export type SettingsSection = "appearance" | "models" | "about";

const SECTIONS = [
  { id: "appearance", key: "settings.appearance", icon: Palette },
  { id: "models", key: "settings.models", icon: Cpu },
  { id: "about", key: "settings.about", icon: Info },
] as const;

export function SettingsDialog({
  open,
  section,
  onSectionChange,
  onOpenChange,
  info,
}: {
  open: boolean;
  section: SettingsSection;
  onSectionChange: (section: SettingsSection) => void;
  onOpenChange: (open: boolean) => void;
  info: AppInfo | null;
}) {
  const { t } = useI18n();
  const { refresh } = useModels();
  const updates = useUpdates();

  useEffect(() => {
    if (open) void refresh();
  }, [open, refresh]);

  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      <Dialog.Portal>
        <Dialog.Overlay className="modal-overlay" />
        <Dialog.Content
          id="settings-dialog"
          className="modal settings-dialog"
          data-section={section}
          onOpenAutoFocus={(event) => {
            // The dialog itself takes the focus: no ring on a section the user did not pick.
            event.preventDefault();
            (event.currentTarget as HTMLElement | null)?.focus();
          }}
        >
          <Dialog.Description className="visually-hidden">{t("settings.title")}</Dialog.Description>
          <aside className="settings-aside">
            <Dialog.Title className="settings-title">{t("settings.title")}</Dialog.Title>
            <nav aria-label={t("settings.sections")} className="settings-nav">
              {SECTIONS.map(({ id, key, icon: Icon }) => (
                <button
                  key={id}
                  type="button"
                  data-section={id}
                  className={clsx("settings-nav-item", section === id && "is-active")}
                  aria-current={section === id ? "page" : undefined}
                  onClick={() => onSectionChange(id)}
                >
                  <Icon size={15} />
                  {t(key)}
                </button>
              ))}
            </nav>
          </aside>
          <div className="settings-content">
            {section === "appearance" && <AppearanceSection />}
            {section === "models" && <ModelsSection />}
            {section === "about" && (
              <div className="settings-section" data-section="about">
                <h2 className="settings-heading">{t("settings.about")}</h2>
                <AboutContent
                  info={info}
                  onCheckUpdates={() => {
                    onOpenChange(false);
                    updates.openUpdateDialog({ checkIfIdle: true });
                  }}
                />
              </div>
            )}
          </div>
          <ModalClose />
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
