// Language and theme, and the device-frame cache in the desktop application.
import { Monitor, Moon, Sun } from "lucide-react";
import { desktop } from "../commands";
import type { ThemeChoice } from "../commands/types";
import { SegmentedControl } from "../components/SegmentedControl";
import { Select } from "../components/Select";
import { useI18n } from "../i18n/I18nProvider";
import { LANGUAGES, type Locale } from "../i18n/languages";
import { useTheme } from "../shell/theme";
import { MockupCacheBlock } from "./MockupCacheBlock";

const LANGUAGE_OPTIONS = LANGUAGES.map((l) => ({ value: l.code as Locale, label: l.name }));

export function AppearanceSection() {
  const { t, locale, setLocale } = useI18n();
  const { theme, setTheme } = useTheme();
  const themes: { value: ThemeChoice; ariaLabel: string; icon: JSX.Element }[] = [
    { value: "system", ariaLabel: t("settings.theme.system"), icon: <Monitor size={15} /> },
    { value: "dark", ariaLabel: t("settings.theme.dark"), icon: <Moon size={15} /> },
    { value: "light", ariaLabel: t("settings.theme.light"), icon: <Sun size={15} /> },
  ];
  return (
    <div className="settings-section" data-section="appearance">
      <h2 className="settings-heading">{t("settings.appearance")}</h2>
      <p className="settings-hint">{t("settings.appearance.description")}</p>
      <div className="settings-rows">
        <div className="settings-row">
          <div className="settings-row-text">
            <label htmlFor="settings-language">{t("settings.language")}</label>
          </div>
          <Select
            id="settings-language"
            value={locale}
            options={LANGUAGE_OPTIONS}
            onChange={setLocale}
            ariaLabel={t("settings.language")}
          />
        </div>
        <div className="settings-row">
          <div className="settings-row-text">
            <span>{t("settings.theme")}</span>
            <span className="settings-hint">{t("settings.theme.hint")}</span>
          </div>
          <SegmentedControl id="settings-theme" ariaLabel={t("settings.theme")} options={themes} value={theme} onChange={setTheme} />
        </div>
      </div>
      {desktop && <MockupCacheBlock />}
    </div>
  );
}
