import { describe, expect, test } from "vitest";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { translate } from "../src/i18n/translate";
import { applyPlurals } from "../src/i18n/numbers";
import { detectLocale } from "../src/i18n/detect";
import { DictionaryLoader, LocaleSwitcher } from "../src/i18n/loader";
import { LANGUAGES, type Locale } from "../src/i18n/languages";
import { en } from "../src/i18n/locales/en";

describe("t", () => {
  const dictionary = { greet: "Hallo {name}", only: "nur hier" };
  const english = { greet: "Hello {name}", added: "Added {count} images", fallback: "English only" };
  test.each([
    ["the current dictionary first", "greet", { name: "Ada" }, "Hallo Ada"],
    ["English when the key is missing", "fallback", undefined, "English only"],
    ["the key itself when no dictionary has it", "home.misspelt", undefined, "home.misspelt"],
    ["no singular form", "added", { count: 1 }, "Added 1 images"],
    ["a placeholder without a value stays", "greet", {}, "Hallo {name}"],
  ])("%s", (_what, key, values, expected) => {
    expect(translate(key, dictionary, english, values)).toBe(expected);
  });

  test("values replace every occurrence, in the order given, and may bring names for later ones", () => {
    const text = { t: "{a} and {a}, then {b}" };
    expect(translate("t", text, {}, { a: "{b}", b: "x" })).toBe("x and x, then x");
    expect(translate("t", text, {}, { b: "x", a: "{b}" })).toBe("{b} and {b}, then x");
  });

  test("the platform rewrite runs before the values, so a file name is never rewritten", () => {
    const rewrite = (s: string) => s.replace("Finder", "File Manager");
    expect(translate("k", { k: "Reveal {name} in Finder" }, {}, { name: "Finder.png" }, rewrite)).toBe("Reveal Finder.png in File Manager");
  });
});

describe("plural forms and numbers", () => {
  const added = "{count, plural, one {Added # image} other {Added # images}}";
  const polish = "{count, plural, one {# plik} few {# pliki} many {# plików} other {# pliku}}";
  test.each<[string, string, string, Record<string, string | number>, string]>([
    ["English one", "en", added, { count: 1 }, "Added 1 image"],
    ["English other, grouped the English way", "en", added, { count: 1234 }, "Added 1,234 images"],
    ["English zero is other", "en", added, { count: 0 }, "Added 0 images"],
    ["German groups with a dot", "de", "{count, plural, one {# Bild} other {# Bilder}}", { count: 1234 }, "1.234 Bilder"],
    [
      "German one",
      "de",
      "{count, plural, one {# Datei fehlgeschlagen} other {# Dateien fehlgeschlagen}}",
      { count: 1 },
      "1 Datei fehlgeschlagen",
    ],
    ["French zero takes the singular", "fr", "{count, plural, one {# image} other {# images}}", { count: 0 }, "0 image"],
    ["Polish few", "pl", polish, { count: 3 }, "3 pliki"],
    ["Polish many", "pl", polish, { count: 5 }, "5 plików"],
    ["Polish 22 is few again", "pl", polish, { count: 22 }, "22 pliki"],
    ["an exact value wins over the category", "en", "{n, plural, =0 {none} one {# rule} other {# rules}}", { n: 0 }, "none"],
    ["a missing category falls back to other", "ru", added, { count: 3 }, "Added 3 images"],
    [
      "other text and several blocks stay in place",
      "en",
      "{a, plural, one {# cat} other {# cats}} and {b, plural, one {# dog} other {# dogs}}!",
      { a: 1, b: 2 },
      "1 cat and 2 dogs!",
    ],
    ["a block whose value is not a number stays", "en", added, { count: "x" }, added],
    ["an unclosed block stays", "en", "{count, plural, one {a", { count: 1 }, "{count, plural, one {a"],
  ])("%s", (_what, locale, text, values, expected) => {
    expect(applyPlurals(text, values, locale)).toBe(expected);
  });

  test("one file stitch could not take is one file", () => {
    expect(translate("stitch.toast.skippedInvalid", en, en, { count: 1 })).toBe("Skipped 1 unsupported or unreadable file");
  });

  test("translate picks the form after the platform rewrite and before the plain values", () => {
    const dictionary = { k: "{count, plural, one {# Bild in {dir}} other {# Bilder in {dir}}}" };
    expect(translate("k", dictionary, {}, { count: 1, dir: "{count}" }, undefined, "de")).toBe("1 Bild in {count}");
    expect(translate("k", dictionary, {}, { count: 2500, dir: "Fotos" }, undefined, "de")).toBe("2.500 Bilder in Fotos");
  });

  test("every language's plural blocks are well formed and give an other form", () => {
    const dir = join(__dirname, "../src/i18n/locales");
    for (const { code } of LANGUAGES) {
      for (const file of readdirSync(join(dir, code))) {
        const text = readFileSync(join(dir, code, file), "utf8");
        for (const [, block, name] of text.matchAll(/"([^"]*\{(\w+), plural,[^"]*)"/g)) {
          expect(block, `${code}/${file}`).toContain(" other {");
          const resolved = applyPlurals(block, { [name]: 7 }, code);
          expect(resolved, `${code}/${file}`).not.toMatch(/plural,|#/);
        }
      }
    }
  });
});

describe("choosing the language at start", () => {
  test.each<[string, string, string | null, string[], Locale]>([
    ["?lang= wins over the stored choice", "?lang=fr", "de", [], "fr"],
    ["an unknown ?lang= is ignored", "?lang=xx", "de", [], "de"],
    ["?lang= must match exactly", "?lang=FR", null, ["ja"], "ja"],
    ["the stored choice next", "", "ko", ["fr"], "ko"],
    ["a stored code outside the fifteen is ignored", "", "klingon", ["fr-CA"], "fr"],
    ["the old code in is Indonesian", "", null, ["in-ID", "en-US"], "id"],
    ["pt-PT is Portuguese", "", null, ["pt-PT"], "pt"],
    ["zh-TW and zh-Hant-TW are Chinese", "", null, ["zh-Hant-TW"], "zh"],
    ["tags are trimmed and lower-cased, _ cuts too", "", null, [" DE_at "], "de"],
    ["the first supported preference wins", "", null, ["sw", "nl", "it"], "it"],
    ["English at last", "", null, ["sw"], "en"],
  ])("%s", (_what, query, stored, preferred, expected) => {
    expect(detectLocale({ query, stored, preferred })).toBe(expected);
  });
});

function deferred<T>() {
  let resolve!: (v: T) => void, reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

describe("loading and switching languages", () => {
  test("a slow earlier choice never lands over a later one; a failed fetch keeps the code with English", async () => {
    const de = deferred<{ default: Record<string, string> }>();
    const fr = deferred<{ default: Record<string, string> }>();
    const ja = deferred<{ default: Record<string, string> }>();
    const loader = new DictionaryLoader(en, { de: () => de.promise, fr: () => fr.promise, ja: () => ja.promise });
    const stored: string[] = [];
    const applied: [Locale, string][] = [];
    const switcher = new LocaleSwitcher(
      loader,
      en,
      (c) => stored.push(c),
      (c, d) => applied.push([c, d["app.name"]]),
    );

    switcher.setLocale("de");
    switcher.setLocale("fr");
    fr.resolve({ default: { "app.name": "fr" } });
    await fr.promise;
    de.resolve({ default: { "app.name": "de" } });
    await de.promise;
    await Promise.resolve();
    expect(applied).toEqual([["fr", "fr"]]);

    switcher.setLocale("de"); // loaded meanwhile: switches at once
    expect(applied.at(-1)).toEqual(["de", "de"]);

    switcher.setLocale("ja");
    ja.reject(new Error("offline"));
    await ja.promise.catch(() => {});
    await Promise.resolve();
    expect(applied.at(-1)).toEqual(["ja", "Velmora"]);
    expect(stored).toEqual(["de", "fr", "de", "ja"]);
  });

  test("loads under way are shared, and a failed one is asked again next time", async () => {
    let calls = 0;
    let fail = true;
    const loader = new DictionaryLoader(en, {
      it: async () => {
        calls++;
        if (fail) throw new Error("offline");
        return { default: { x: "y" } };
      },
    });
    await Promise.allSettled([loader.load("it"), loader.load("it")]);
    expect(calls).toBe(1);
    fail = false;
    expect(await loader.load("it")).toEqual({ x: "y" });
    expect(calls).toBe(2);
    await loader.load("it");
    expect(calls).toBe(2);
  });
});

describe("the language modules", () => {
  const dir = join(import.meta.dirname, "../src/i18n/locales");
  // The names a text takes, once each: "{name}" and the value a plural block counts.
  const placeholders = (text: string) => [...new Set([...text.matchAll(/\{(\w+)(?:\}|, plural,)/g)].map((m) => m[1]))].sort();

  test("there is one module per language besides English", () => {
    const files = readdirSync(dir)
      .filter((f) => f.endsWith(".ts"))
      .map((f) => f.slice(0, -3))
      .sort();
    expect(files).toEqual(LANGUAGES.map((l) => l.code).sort());
  });

  test.each(LANGUAGES.filter((l) => l.code !== "en").map((l) => l.code))(
    "%s has exactly the English keys, each with the English placeholders",
    async (code) => {
      const { default: dictionary } = (await import(`../src/i18n/locales/${code}.ts`)) as { default: Record<string, string> };
      expect(Object.keys(dictionary).sort()).toEqual(Object.keys(en).sort());
      for (const [key, text] of Object.entries(en)) {
        expect(placeholders(dictionary[key]), `${code} ${key}`).toEqual(placeholders(text));
      }
    },
  );

  // The pipeline's steps and their settings are named as the tools they run name themselves
  // (the upscale step alone has a name of its own, "Image Upscale").
  const SAME_AS_TOOL = {
    "pipeline.step.removeBg": "tool.remove-bg.label",
    "pipeline.step.whiteBg": "tool.ecommerce.label",
    "pipeline.step.resize": "tool.crop.label",
    "pipeline.step.rotate": "tool.rotate.label",
    "pipeline.step.watermark": "tool.watermark.label",
    "pipeline.step.faceMosaic": "tool.face-mosaic.label",
    "pipeline.inspector.whiteBg.autoCutout": "whiteBg.panel.autoCutout",
    "pipeline.inspector.whiteBg.canvas": "whiteBg.panel.canvas",
    "pipeline.inspector.whiteBg.ratio": "whiteBg.panel.contentRatio",
    "pipeline.inspector.whiteBg.bg": "whiteBg.panel.bgColor",
    "pipeline.inspector.whiteBg.shadow": "whiteBg.panel.shadowMode",
    "pipeline.inspector.whiteBg.shadowNone": "whiteBg.shadowMode.none",
    "pipeline.inspector.whiteBg.shadowFlatLay": "whiteBg.shadowMode.flatLay",
    "pipeline.inspector.faceMosaic.style": "faceMosaic.style.label",
    "pipeline.inspector.faceMosaic.confidence": "faceMosaic.sensitivity",
    "pipeline.mosaic.mosaic": "faceMosaic.style.mosaic",
    "pipeline.mosaic.blur": "faceMosaic.style.blur",
    "pipeline.mosaic.solid": "faceMosaic.style.solid",
    "pipeline.mosaic.sticker": "faceMosaic.style.sticker",
  };
  test.each(LANGUAGES.map((l) => l.code))("%s names the pipeline's steps and settings as their tools do", async (code) => {
    const dictionary: Record<string, string> =
      code === "en" ? en : ((await import(`../src/i18n/locales/${code}.ts`)) as { default: Record<string, string> }).default;
    for (const [step, tool] of Object.entries(SAME_AS_TOOL)) expect(dictionary[step], `${code} ${step}`).toBe(dictionary[tool]);
  });

  // "1 obrazów" and "Ошибок: 1 файлов" are wrong: where English takes forms for a count, a number
  // standing before its noun takes them too (or the noun goes before it: "Dodano obrazy: 3").
  test.each(["de", "es", "fr", "it", "pt", "pl", "ru"])("%s puts no bare count before a noun where English takes forms", async (code) => {
    const { default: dictionary } = (await import(`../src/i18n/locales/${code}.ts`)) as { default: Record<string, string> };
    for (const [key, text] of Object.entries(en)) {
      for (const [, name] of text.matchAll(/\{(\w+), plural,/g)) {
        expect(dictionary[key], `${code} ${key}`).not.toMatch(new RegExp(`\\{${name}\\} \\p{L}`, "u"));
      }
    }
  });
});

describe("what Linux users read", () => {
  // about.arch is the macOS platform line; on Linux the about view writes its own.
  test.each(LANGUAGES.map((l) => l.code))("no %s text names the Mac, its file manager or its keys", async (code) => {
    const { platformText } = await import("../src/shell/platform");
    const dictionary =
      code === "en" ? en : ((await import(`../src/i18n/locales/${code}.ts`)) as { default: Record<string, string> }).default;
    for (const [key, text] of Object.entries(dictionary)) {
      if (key !== "about.arch") expect(platformText(text, "linux", code), key).not.toMatch(/Mac|Finder|访达|⌘|⌥/);
    }
  });

  test.each(LANGUAGES.map((l) => l.code))("%s texts name the shortcut keys in their own language", async (code) => {
    const { keyNames, platformText } = await import("../src/shell/platform");
    const dictionary =
      code === "en" ? en : ((await import(`../src/i18n/locales/${code}.ts`)) as { default: Record<string, string> }).default;
    const names = keyNames((key) => dictionary[key]!);
    expect(platformText(dictionary["eraser.exportAction"]!, "linux", code, names)).toContain(`(${names.ctrl}+${names.enter})`);
    if (names.ctrl === "Ctrl") return;
    for (const [key, text] of Object.entries(dictionary)) expect(platformText(text, "linux", code, names), key).not.toMatch(/Ctrl\+/);
  });
});
