// Numbers and plural forms for the chosen language. A text picks a form with
// "{count, plural, one {# image} other {# images}}": the category the language's plural rules give
// for the value ("=N" for an exact value first), "other" when the text has no form for it; "#" is
// the value written the language's way. Texts without that form are left as they are.

const numberFormats = new Map<string, Intl.NumberFormat>();
const pluralRules = new Map<string, Intl.PluralRules>();

function cached<T>(cache: Map<string, T>, key: string, make: () => T): T {
  let value = cache.get(key);
  if (!value) cache.set(key, (value = make()));
  return value;
}

export function formatNumber(value: number, locale: string, options: Intl.NumberFormatOptions = {}): string {
  const key = `${locale}|${JSON.stringify(options)}`;
  return cached(numberFormats, key, () => new Intl.NumberFormat(locale, options)).format(value);
}

export function pluralCategory(value: number, locale: string): Intl.LDMLPluralRule {
  return cached(pluralRules, locale, () => new Intl.PluralRules(locale)).select(value);
}

// The forms of one plural block: "one {…} other {…}", with nested braces kept whole.
function parseForms(body: string): Map<string, string> | null {
  const forms = new Map<string, string>();
  let i = 0;
  while (i < body.length) {
    while (i < body.length && /\s/.test(body[i])) i++;
    if (i >= body.length) break;
    const open = body.indexOf("{", i);
    if (open < 0) return null;
    const selector = body.slice(i, open).trim();
    let depth = 0;
    let close = open;
    for (; close < body.length; close++) {
      if (body[close] === "{") depth++;
      else if (body[close] === "}" && --depth === 0) break;
    }
    if (!selector || close >= body.length) return null;
    forms.set(selector, body.slice(open + 1, close));
    i = close + 1;
  }
  return forms.size ? forms : null;
}

const blockStart = /\{(\w+), plural,/g;

export function applyPlurals(text: string, values: Readonly<Record<string, string | number>>, locale: string): string {
  let out = "";
  let from = 0;
  for (const match of text.matchAll(blockStart)) {
    const start = match.index!;
    if (start < from) continue;
    let depth = 0;
    let end = start;
    for (; end < text.length; end++) {
      if (text[end] === "{") depth++;
      else if (text[end] === "}" && --depth === 0) break;
    }
    const value = values[match[1]];
    const forms = end < text.length ? parseForms(text.slice(start + match[0].length, end)) : null;
    if (typeof value !== "number" || !forms) continue;
    const form = forms.get(`=${value}`) ?? forms.get(pluralCategory(value, locale)) ?? forms.get("other") ?? "";
    out += text.slice(from, start) + form.split("#").join(formatNumber(value, locale));
    from = end + 1;
  }
  return out + text.slice(from);
}
