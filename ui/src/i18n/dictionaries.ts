// The one loader of the interface: English built in, the other fourteen as separate modules.
import { en } from "./locales/en";
import { DictionaryLoader, type Importer } from "./loader";
import type { Locale } from "./languages";

const modules = import.meta.glob<{ default: Record<string, string> }>(["./locales/*.ts", "!./locales/en.ts"]);

const importers: Partial<Record<Locale, Importer>> = Object.fromEntries(
  Object.entries(modules).map(([path, load]) => [path.slice("./locales/".length, -".ts".length), load]),
);

export const dictionaries = new DictionaryLoader(en, importers);
export { en };
