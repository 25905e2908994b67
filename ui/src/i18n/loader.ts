// Language modules, fetched the first time they are needed and kept for the run. Loads of one
// code under way at once are shared.
import type { Dictionary } from "./translate";
import type { Locale } from "./languages";

export type Importer = () => Promise<{ default: Dictionary }>;

export class DictionaryLoader {
  private readonly loaded = new Map<Locale, Dictionary>();
  private readonly pending = new Map<Locale, Promise<Dictionary>>();

  constructor(
    english: Dictionary,
    private readonly importers: Partial<Record<Locale, Importer>>,
  ) {
    this.loaded.set("en", english);
  }

  get(code: Locale): Dictionary | undefined {
    return this.loaded.get(code);
  }

  load(code: Locale): Promise<Dictionary> {
    const ready = this.loaded.get(code);
    if (ready) return Promise.resolve(ready);
    const under = this.pending.get(code);
    if (under) return under;
    const importer = this.importers[code];
    const load = (importer ? importer() : Promise.reject(new Error(`no language module for ${code}`))).then(
      (module) => {
        this.loaded.set(code, module.default);
        this.pending.delete(code);
        return module.default;
      },
      (error) => {
        this.pending.delete(code);
        throw error;
      },
    );
    this.pending.set(code, load);
    return load;
  }
}

// Changing the language: only the newest request may switch, so a slow fetch of an earlier
// choice never lands over a later one. A fetch that fails switches to the chosen code with the
// English texts.
export class LocaleSwitcher {
  private requests = 0;

  constructor(
    private readonly loader: DictionaryLoader,
    private readonly english: Dictionary,
    private readonly store: (code: Locale) => void,
    private readonly apply: (code: Locale, dictionary: Dictionary) => void,
  ) {}

  setLocale(code: Locale): void {
    const request = ++this.requests;
    this.store(code);
    const ready = this.loader.get(code);
    if (ready) {
      this.apply(code, ready);
      return;
    }
    this.loader.load(code).then(
      (dictionary) => {
        if (request === this.requests) this.apply(code, dictionary);
      },
      () => {
        if (request === this.requests) this.apply(code, this.english);
      },
    );
  }

  // The start-up retry: switches only when no choice was made meanwhile.
  retry(code: Locale): void {
    const request = this.requests;
    this.loader.load(code).then(
      (dictionary) => {
        if (request === this.requests) this.apply(code, dictionary);
      },
      () => {},
    );
  }
}
