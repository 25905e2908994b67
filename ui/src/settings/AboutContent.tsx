// The product, its version and platform, a link to the site and the update check; shown by
// the about dialog and the settings' About section.
import type { AppInfo } from "../commands/types";
import { useI18n } from "../i18n/I18nProvider";
import { Logo } from "../components/Logo";
import { openSite, siteDomain } from "../shell/links";

export const FALLBACK_VERSION = "0.1.0";
const FALLBACK_ARCH = "arm64";

export function platformLine(info: AppInfo | null, t: ReturnType<typeof useI18n>["t"]): string {
  const arch = info?.arch ?? FALLBACK_ARCH;
  if (info?.os === "windows") return `Windows · ${arch}`;
  if (info?.os === "linux") return `Linux · ${arch}`;
  return t("about.arch", { arch });
}

export function AboutContent({ info, onCheckUpdates }: { info: AppInfo | null; onCheckUpdates: () => void }) {
  const { t } = useI18n();
  return (
    <div className="about" id="about-content">
      <div className="about-head">
        <Logo size={56} />
        <div>
          <div className="about-name">Velmora</div>
          <div className="about-version" id="about-version">
            {t("about.version", { version: info?.version ?? FALLBACK_VERSION })}
          </div>
        </div>
        <button type="button" className="button about-check" onClick={onCheckUpdates}>
          {t("about.checkUpdates")}
        </button>
      </div>
      <p className="about-tagline">{t("about.tagline")}</p>
      <dl className="about-list">
        <dt>{t("about.website")}</dt>
        <dd>
          <button type="button" className="link-button" onClick={() => void openSite()}>
            {siteDomain()}
          </button>
        </dd>
        <dt>{t("about.platform")}</dt>
        <dd id="about-platform">{platformLine(info, t)}</dd>
      </dl>
      <p className="settings-hint">{t("about.localNote")}</p>
      <p className="about-footer">{t("about.copyright", { year: new Date().getFullYear(), name: "Velmora" })}</p>
    </div>
  );
}
