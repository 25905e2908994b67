// The product's pages: documentation and feedback, in the reader's language where the site
// has one.
import { SITE_URL } from "../config";
import { errorText, openExternalUrl } from "../commands";
import { notify } from "./toast";
import type { Locale } from "../i18n/languages";

const LOCALISED_SITES: readonly Locale[] = ["zh"];

function page(path: string, locale: Locale, site = SITE_URL): string {
  return LOCALISED_SITES.includes(locale) ? `${site}/${locale}${path}` : `${site}${path}`;
}

export const docsUrl = (locale: Locale, site?: string) => page("/docs", locale, site);
export const feedbackUrl = (locale: Locale, site?: string) => page("/contact", locale, site);
export const siteDomain = (site = SITE_URL) => new URL(site).host;

// A page that cannot be opened says why.
const open = (url: string) => openExternalUrl(url).catch((error) => void notify.error(errorText(error)));

export const openDocs = (locale: Locale) => open(docsUrl(locale));
export const openFeedback = (locale: Locale) => open(feedbackUrl(locale));
export const openSite = () => open(SITE_URL);
