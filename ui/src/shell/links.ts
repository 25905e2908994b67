// The product's pages: documentation and feedback, in the reader's language where the site
// has one.
import { SITE_URL } from "../config";
import { openExternalUrl } from "../commands";
import type { Locale } from "../i18n/languages";

const LOCALISED_SITES: readonly Locale[] = ["zh"];

function page(path: string, locale: Locale, site = SITE_URL): string {
  return LOCALISED_SITES.includes(locale) ? `${site}/${locale}${path}` : `${site}${path}`;
}

export const docsUrl = (locale: Locale, site?: string) => page("/docs", locale, site);
export const feedbackUrl = (locale: Locale, site?: string) => page("/contact", locale, site);
export const siteDomain = (site = SITE_URL) => new URL(site).host;

export const openDocs = (locale: Locale) => openExternalUrl(docsUrl(locale));
export const openFeedback = (locale: Locale) => openExternalUrl(feedbackUrl(locale));
export const openSite = () => openExternalUrl(SITE_URL);
