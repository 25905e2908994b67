// The current language and its texts for everything below the provider.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { dictionaries, en } from "./dictionaries";
import { documentTag, type Locale } from "./languages";
import { LocaleSwitcher } from "./loader";
import { translate, type Dictionary, type Values } from "./translate";
import type { MessageKey } from "./locales/en";
import { LOCALE_KEY } from "../lib/preferences";
import { writeStored } from "../lib/storage";
import { setNumberLocale } from "../lib/format";
import { currentPlatform, keyNames, platformText, subscribePlatform } from "../shell/platform";

export type TranslateFn = (key: MessageKey | (string & {}), values?: Values) => string;

export interface I18n {
  locale: Locale;
  setLocale: (code: Locale) => void;
  t: TranslateFn;
}

const I18nContext = createContext<I18n | null>(null);

export function useI18n(): I18n {
  const value = useContext(I18nContext);
  if (!value) throw new Error("useI18n must be used inside <I18nProvider>");
  return value;
}

function markDocument(code: Locale): void {
  setNumberLocale(documentTag(code));
  document.documentElement.lang = documentTag(code);
  document.documentElement.dataset.locale = code;
}

export function I18nProvider({ initialLocale, children }: { initialLocale: Locale; children: ReactNode }) {
  const [state, setState] = useState<{ locale: Locale; dictionary: Dictionary }>(() => ({
    locale: initialLocale,
    dictionary: dictionaries.get(initialLocale) ?? en,
  }));
  const [platform, setPlatformState] = useState(currentPlatform);
  useEffect(() => subscribePlatform(setPlatformState), []);

  const switcher = useRef<LocaleSwitcher>();
  if (!switcher.current) {
    switcher.current = new LocaleSwitcher(
      dictionaries,
      en,
      (code) => writeStored(LOCALE_KEY, code),
      (locale, dictionary) => {
        markDocument(locale);
        setState({ locale, dictionary });
      },
    );
  }

  useEffect(() => {
    markDocument(initialLocale);
    // The start-up fetch failed: try once more now that the interface stands.
    if (!dictionaries.get(initialLocale)) switcher.current!.retry(initialLocale);
  }, [initialLocale]);

  const setLocale = useCallback((code: Locale) => switcher.current!.setLocale(code), []);
  const value = useMemo<I18n>(() => {
    const { locale, dictionary } = state;
    const names = keyNames((key) => dictionary[key] ?? en[key] ?? key);
    const rewrite = (text: string) => platformText(text, platform, locale, names);
    const tag = documentTag(locale);
    return { locale, setLocale, t: (key, values) => translate(key, dictionary, en, values, rewrite, tag) };
  }, [state, platform, setLocale]);

  return <I18nContext.Provider value={value}>{children}</I18nContext.Provider>;
}
