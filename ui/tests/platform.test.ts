import { describe, expect, test } from "vitest";
import { guessPlatform, pcShortcuts, platformOfOs, platformText, shortcutLabel, type Platform } from "../src/shell/platform";
import type { Locale } from "../src/i18n/languages";

test.each<[string, string, Platform]>([
  ["Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15", "MacIntel", "macos"],
  ["SomeShell/1.0 DARWIN", "", "macos"],
  ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36", "Win32", "windows"],
  ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)", "Linux x86_64", "linux"],
  ["Mozilla/5.0 (X11; FreeBSD amd64)", "", "macos"],
])("the first guess from %j / %j is %s", (ua, platform, expected) => {
  expect(guessPlatform(ua, platform)).toBe(expected);
});

test.each([
  ["linux", "linux"],
  ["windows", "windows"],
  ["macos", "macos"],
  ["haiku", "macos"],
])("the back end's os %s means %s", (os, expected) => expect(platformOfOs(os)).toBe(expected));

describe("texts as each platform shows them", () => {
  test.each<[Platform, Locale, string, string]>([
    ["macos", "en", "Reveal in Finder (⌘⇧R)", "Reveal in Finder (⌘⇧R)"],
    ["linux", "en", "Reveal in Finder", "Show in File Manager"],
    ["linux", "en", "Saved. Open it in Finder.", "Saved. Open it in the file manager."],
    ["windows", "en", "Reveal in Finder", "Show in Explorer"],
    ["windows", "en", "Everything runs locally on your Mac.", "Everything runs locally on your Mac."],
    ["linux", "en", "Everything runs locally on your Mac.", "Everything runs locally on your computer."],
    ["linux", "en", "Local-first image studio for macOS.", "Local-first image studio for Linux."],
    ["linux", "de", "Im Finder zeigen, im Finder öffnen", "Im Dateimanager zeigen, im Dateimanager öffnen"],
    ["windows", "de", "Im Finder zeigen", "Im Explorer zeigen"],
    ["linux", "tr", "Finder'da göster · Finder’da aç", "Dosya yöneticisinde göster · Dosya yöneticisinde aç"],
    ["linux", "pl", "Pokaż w Finderze", "Pokaż w menedżerze plików"],
    ["windows", "zh", "在访达中显示", "在文件资源管理器中显示"],
    ["linux", "ja", "Finderで表示", "ファイルマネージャーで表示"],
  ])("%s, %s: %j", (platform, locale, text, expected) => {
    expect(platformText(text, platform, locale)).toBe(expected);
  });

  test.each([
    ["Export (⌘↵)", "Export (Ctrl+Enter)"],
    ["Save as ⌘⇧S, open ⌘O, settings ⌘,", "Save as Ctrl+Shift+S, open Ctrl+O, settings Ctrl+,"],
    ["zoom ⌘+ and ⌘-, ⌘0", "zoom Ctrl++ and Ctrl+-, Ctrl+0"],
    ["a lone ⌘ stays", "a lone ⌘ stays"],
  ])("shortcut symbols: %j", (text, expected) => expect(pcShortcuts(text)).toBe(expected));

  test("shortcut labels", () => {
    expect([shortcutLabel("O", "macos"), shortcutLabel("S", "macos", { shift: true })]).toEqual(["⌘O", "⌘⇧S"]);
    expect([shortcutLabel("↵", "linux"), shortcutLabel("S", "windows", { shift: true })]).toEqual(["Ctrl+Enter", "Ctrl+Shift+S"]);
  });

  // A shortcut written into a text and one built by the label read the same, in the text's language.
  const german = { ctrl: "Strg", shift: "Umschalt", enter: "Eingabe" };
  test.each<[Platform, string, string]>([
    ["linux", "Bild exportieren (⌘↵)", "Bild exportieren (Strg+Eingabe)"],
    ["windows", "Kopieren (⌘C), Wiederholen (⌘⇧Z)", "Kopieren (Strg+C), Wiederholen (Strg+Umschalt+Z)"],
    ["macos", "Kopieren (⌘C)", "Kopieren (⌘C)"],
  ])("German shortcuts on %s: %j", (platform, text, expected) => {
    expect(platformText(text, platform, "de", german)).toBe(expected);
  });
  test("German labels", () => {
    expect([shortcutLabel("Z", "linux", { shift: true, names: german }), shortcutLabel("↵", "linux", { names: german })]).toEqual([
      "Strg+Umschalt+Z",
      "Strg+Eingabe",
    ]);
  });
});
