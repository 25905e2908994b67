// Choosing the language at start: the page's "lang" parameter, the stored choice, the web
// view's preferred languages, English.
import { isLocale, type Locale } from "./languages";

export interface LocaleSources {
  query: string; // location.search
  stored: string | null;
  preferred: readonly string[];
}

// "pt-BR" gives pt, "zh-Hant-TW" zh, the old code "in" id.
export function localeOfLanguageTag(tag: string): Locale | null {
  let code = tag.trim().toLowerCase().split(/[-_]/)[0];
  if (code === "in") code = "id";
  return isLocale(code) ? code : null;
}

export function detectLocale({ query, stored, preferred }: LocaleSources): Locale {
  const requested = new URLSearchParams(query).get("lang");
  if (isLocale(requested)) return requested;
  if (isLocale(stored)) return stored;
  for (const tag of preferred) {
    const code = localeOfLanguageTag(tag);
    if (code) return code;
  }
  return "en";
}

export function preferredLanguages(nav: Pick<Navigator, "languages" | "language"> = navigator): readonly string[] {
  if (nav.languages && nav.languages.length > 0) return nav.languages;
  return nav.language ? [nav.language] : [];
}
