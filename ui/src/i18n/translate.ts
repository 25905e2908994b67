// The translation rules: the current dictionary, then English, then the key itself; then the
// platform's rewrite; then each value in the order given replaces every "{name}" of its name.
// There are no plural forms, and a placeholder without a value stays as written.

export type Dictionary = Readonly<Record<string, string>>;
export type Values = Readonly<Record<string, string | number>>;

export function translate(
  key: string,
  dictionary: Dictionary,
  english: Dictionary,
  values?: Values,
  rewrite?: (text: string) => string,
): string {
  let text = dictionary[key] ?? english[key] ?? key;
  if (rewrite) text = rewrite(text);
  if (values) {
    for (const [name, value] of Object.entries(values)) text = text.split(`{${name}}`).join(String(value));
  }
  return text;
}
