// The translation rules: the current dictionary, then English, then the key itself; then the
// platform's rewrite; then the plural blocks pick their form by the language's rules (see
// numbers.ts); then each value in the order given replaces every "{name}" of its name. A
// placeholder without a value stays as written.
import { applyPlurals } from "./numbers";

export type Dictionary = Readonly<Record<string, string>>;
export type Values = Readonly<Record<string, string | number>>;

export function translate(
  key: string,
  dictionary: Dictionary,
  english: Dictionary,
  values?: Values,
  rewrite?: (text: string) => string,
  locale = "en",
): string {
  let text = dictionary[key] ?? english[key] ?? key;
  if (rewrite) text = rewrite(text);
  if (values) {
    text = applyPlurals(text, values, locale);
    for (const [name, value] of Object.entries(values)) text = text.split(`{${name}}`).join(String(value));
  }
  return text;
}
