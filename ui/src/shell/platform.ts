// Which desktop the interface runs on, and what that changes in the texts: the file manager's
// name and the shortcut keys. The dictionaries keep the source texts, written for macOS; every
// other platform rewrites them as they are shown.
import type { Locale } from "../i18n/languages";

export type Platform = "macos" | "windows" | "linux";

// First guess, from the web view's own strings, before the back end has answered.
export function guessPlatform(userAgent: string, platform = ""): Platform {
  const text = `${userAgent} ${platform}`.toLowerCase();
  if (text.includes("mac") || text.includes("darwin")) return "macos";
  if (text.includes("win")) return "windows";
  if (text.includes("linux")) return "linux";
  return "macos";
}

// The back end's `os` is what truly runs.
export function platformOfOs(os: string): Platform {
  return os === "windows" ? "windows" : os === "linux" ? "linux" : "macos";
}

type Rules = readonly (readonly [string, string])[];

const WINDOWS_FILE_MANAGER: Partial<Record<Locale, Rules>> = {
  en: [["Reveal in Finder", "Show in Explorer"], ["in Finder", "in Explorer"], ["Finder", "Explorer"]],
  zh: [["访达", "文件资源管理器"]],
  es: [["en Finder", "en el Explorador"], ["Finder", "Explorador"]],
  fr: [["dans le Finder", "dans l’Explorateur"], ["Finder", "Explorateur"]],
  pt: [["no Finder", "no Explorador de Arquivos"], ["Finder", "Explorador de Arquivos"]],
  ru: [["в Finder", "в Проводнике"], ["Finder", "Проводник"]],
  it: [["nel Finder", "in Esplora file"], ["Finder", "Esplora file"]],
  de: [["Im Finder", "Im Explorer"], ["im Finder", "im Explorer"], ["Finder", "Explorer"]],
  ja: [["Finder", "エクスプローラー"]],
  ko: [["Finder", "파일 탐색기"]],
  th: [["Finder", "File Explorer"]],
  vi: [["Finder", "File Explorer"]],
  id: [["Finder", "File Explorer"]],
  tr: [["Finder'da", "Dosya Gezgini'nde"], ["Finder’da", "Dosya Gezgini’nde"], ["Finder", "Dosya Gezgini"]],
  pl: [["w Finderze", "w Eksploratorze plików"], ["w Finder", "w Eksploratorze plików"], ["Finder", "Eksplorator plików"]],
};

// Linux has no one file manager: the texts name it by what it is.
const LINUX_FILE_MANAGER: Partial<Record<Locale, Rules>> = {
  en: [["Reveal in Finder", "Show in File Manager"], ["in Finder", "in the file manager"], ["Finder", "File Manager"]],
  zh: [["访达", "文件管理器"]],
  es: [["en Finder", "en el gestor de archivos"], ["Finder", "Gestor de archivos"]],
  fr: [["dans le Finder", "dans le gestionnaire de fichiers"], ["Finder", "Gestionnaire de fichiers"]],
  pt: [["no Finder", "no gerenciador de arquivos"], ["Finder", "Gerenciador de arquivos"]],
  ru: [["в Finder", "в файловом менеджере"], ["Finder", "Файловый менеджер"]],
  it: [["nel Finder", "nel file manager"], ["Finder", "File manager"]],
  de: [["Im Finder", "Im Dateimanager"], ["im Finder", "im Dateimanager"], ["Finder", "Dateimanager"]],
  ja: [["Finder", "ファイルマネージャー"]],
  ko: [["Finder", "파일 관리자"]],
  th: [["Finder", "ตัวจัดการไฟล์"]],
  vi: [["Finder", "Trình quản lý tệp"]],
  id: [["Finder", "Pengelola File"]],
  tr: [["Finder'da", "Dosya yöneticisinde"], ["Finder’da", "Dosya yöneticisinde"], ["Finder", "Dosya yöneticisi"]],
  pl: [["w Finderze", "w menedżerze plików"], ["w Finder", "w menedżerze plików"], ["Finder", "Menedżer plików"]],
};

// The English texts speak of the Mac in a few places; on Linux they speak of the computer.
// They run after the language's own rules, so English texts standing in for a translation
// are mended too.
const LINUX_MAC_MENTIONS: Rules = [
  ["for macOS and Windows", "for Linux"],
  ["for macOS", "for Linux"],
  ["Match macOS appearance", "Match the system appearance"],
  ["on your Mac", "on your computer"],
  ["on this Mac", "on this computer"],
];

function replaceAll(text: string, rules: Rules): string {
  let out = text;
  for (const [from, to] of rules) out = out.split(from).join(to);
  return out;
}

// Shortcut symbols as a PC keyboard names them.
export function pcShortcuts(text: string): string {
  return text
    .replace(/⌘⇧([A-Za-z0-9])/g, "Ctrl+Shift+$1")
    .replace(/⌘↵/g, "Ctrl+Enter")
    .replace(/⌘([A-Za-z0-9,+\-])/g, "Ctrl+$1");
}

// A translated text as the user of this platform reads it.
export function platformText(text: string, platform: Platform, locale: Locale): string {
  if (platform === "macos") return text;
  if (platform === "windows") return pcShortcuts(replaceAll(text, WINDOWS_FILE_MANAGER[locale] ?? WINDOWS_FILE_MANAGER.en!));
  const own = replaceAll(text, LINUX_FILE_MANAGER[locale] ?? LINUX_FILE_MANAGER.en!);
  return pcShortcuts(replaceAll(own, LINUX_MAC_MENTIONS));
}

// A shortcut label: "⌘" and "⌘⇧" on macOS, "Ctrl+" and "Ctrl+Shift+" elsewhere ("Enter" for "↵").
export function shortcutLabel(key: string, platform: Platform, { shift = false } = {}): string {
  if (platform === "macos") return `${shift ? "⌘⇧" : "⌘"}${key}`;
  return `${shift ? "Ctrl+Shift+" : "Ctrl+"}${key === "↵" ? "Enter" : key}`;
}

// ---- The current platform, shared by the whole interface -----------------------------------

let current: Platform = typeof navigator === "undefined" ? "macos" : guessPlatform(navigator.userAgent, navigator.platform);
const listeners = new Set<(platform: Platform) => void>();

export const currentPlatform = (): Platform => current;

export function setPlatform(platform: Platform): void {
  if (typeof document !== "undefined") {
    const root = document.documentElement;
    root.classList.remove("platform-macos", "platform-windows", "platform-linux");
    root.classList.add(`platform-${platform}`);
    root.dataset.platform = platform;
  }
  if (platform === current) return;
  current = platform;
  for (const listener of listeners) listener(platform);
}

export function subscribePlatform(listener: (platform: Platform) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
