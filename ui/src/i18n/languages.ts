// The fifteen languages, in the order of the language picker (code, own name, document tag).
export const LANGUAGES = [
  { code: "en", name: "English", tag: "en" },
  { code: "zh", name: "简体中文", tag: "zh-CN" },
  { code: "es", name: "Español", tag: "es" },
  { code: "fr", name: "Français", tag: "fr" },
  { code: "pt", name: "Português", tag: "pt-BR" },
  { code: "ru", name: "Русский", tag: "ru" },
  { code: "it", name: "Italiano", tag: "it" },
  { code: "de", name: "Deutsch", tag: "de" },
  { code: "ja", name: "日本語", tag: "ja" },
  { code: "ko", name: "한국어", tag: "ko" },
  { code: "th", name: "ไทย", tag: "th" },
  { code: "vi", name: "Tiếng Việt", tag: "vi" },
  { code: "id", name: "Bahasa Indonesia", tag: "id" },
  { code: "tr", name: "Türkçe", tag: "tr" },
  { code: "pl", name: "Polski", tag: "pl" },
] as const;

export type Locale = (typeof LANGUAGES)[number]["code"];

export const isLocale = (value: unknown): value is Locale => LANGUAGES.some((l) => l.code === value);

export const documentTag = (code: Locale): string => LANGUAGES.find((l) => l.code === code)!.tag;
