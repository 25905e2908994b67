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
  en: [
    ["Reveal in Finder", "Show in Explorer"],
    ["in Finder", "in Explorer"],
    ["Finder", "Explorer"],
  ],
  zh: [["访达", "文件资源管理器"]],
  es: [
    ["en Finder", "en el Explorador"],
    ["Finder", "Explorador"],
  ],
  fr: [
    ["dans le Finder", "dans l’Explorateur"],
    ["Finder", "Explorateur"],
  ],
  pt: [
    ["no Finder", "no Explorador de Arquivos"],
    ["Finder", "Explorador de Arquivos"],
  ],
  ru: [
    ["в Finder", "в Проводнике"],
    ["Finder", "Проводник"],
  ],
  it: [
    ["nel Finder", "in Esplora file"],
    ["Finder", "Esplora file"],
  ],
  de: [
    ["Im Finder", "Im Explorer"],
    ["im Finder", "im Explorer"],
    ["Finder", "Explorer"],
  ],
  ja: [["Finder", "エクスプローラー"]],
  ko: [["Finder", "파일 탐색기"]],
  th: [["Finder", "File Explorer"]],
  vi: [["Finder", "File Explorer"]],
  id: [["Finder", "File Explorer"]],
  tr: [
    ["Finder'da", "Dosya Gezgini'nde"],
    ["Finder’da", "Dosya Gezgini’nde"],
    ["Finder", "Dosya Gezgini"],
  ],
  pl: [
    ["w Finderze", "w Eksploratorze plików"],
    ["w Finder", "w Eksploratorze plików"],
    ["Finder", "Eksplorator plików"],
  ],
};

// Linux has no one file manager: the texts name it by what it is.
const LINUX_FILE_MANAGER: Partial<Record<Locale, Rules>> = {
  en: [
    ["Reveal in Finder", "Show in File Manager"],
    ["in Finder", "in the file manager"],
    ["Finder", "File Manager"],
  ],
  zh: [["访达", "文件管理器"]],
  es: [
    ["en Finder", "en el gestor de archivos"],
    ["Finder", "Gestor de archivos"],
  ],
  fr: [
    ["dans le Finder", "dans le gestionnaire de fichiers"],
    ["Finder", "Gestionnaire de fichiers"],
  ],
  pt: [
    ["no Finder", "no gerenciador de arquivos"],
    ["Finder", "Gerenciador de arquivos"],
  ],
  ru: [
    ["в Finder", "в файловом менеджере"],
    ["Finder", "Файловый менеджер"],
  ],
  it: [
    ["nel Finder", "nel file manager"],
    ["Finder", "File manager"],
  ],
  de: [
    ["Im Finder", "Im Dateimanager"],
    ["im Finder", "im Dateimanager"],
    ["Finder", "Dateimanager"],
  ],
  ja: [["Finder", "ファイルマネージャー"]],
  ko: [["Finder", "파일 관리자"]],
  th: [["Finder", "ตัวจัดการไฟล์"]],
  vi: [["Finder", "Trình quản lý tệp"]],
  id: [["Finder", "Pengelola File"]],
  tr: [
    ["Finder'da", "Dosya yöneticisinde"],
    ["Finder’da", "Dosya yöneticisinde"],
    ["Finder", "Dosya yöneticisi"],
  ],
  pl: [
    ["w Finderze", "w menedżerze plików"],
    ["w Finder", "w menedżerze plików"],
    ["Finder", "Menedżer plików"],
  ],
};

// The texts speak of the Mac in a few places; on Linux they speak of the computer. The English
// rules run after the language's own, so English texts standing in for a translation are mended
// too.
const LINUX_MAC_MENTIONS: Record<Locale, Rules> = {
  en: [
    ["for macOS and Windows", "for Linux"],
    ["for macOS", "for Linux"],
    ["Match macOS appearance", "Match the system appearance"],
    ["on your Mac", "on your computer"],
    ["on this Mac", "on this computer"],
  ],
  zh: [
    ["你的 Mac", "你的电脑"],
    ["这台 Mac", "这台电脑"],
    ["适用于 macOS", "适用于 Linux"],
    ["跟随 macOS 外观", "跟随系统外观"],
  ],
  es: [
    ["en tu Mac", "en tu ordenador"],
    ["en este Mac", "en este ordenador"],
    ["para macOS", "para Linux"],
    ["Seguir la apariencia de macOS", "Seguir la apariencia del sistema"],
  ],
  fr: [
    ["sur votre Mac", "sur votre ordinateur"],
    ["sur ce Mac", "sur cet ordinateur"],
    ["pour macOS", "pour Linux"],
    ["Suivre l’apparence de macOS", "Suivre l’apparence du système"],
  ],
  pt: [
    ["no seu Mac", "no seu computador"],
    ["neste Mac", "neste computador"],
    ["para macOS", "para Linux"],
    ["Acompanhar a aparência do macOS", "Acompanhar a aparência do sistema"],
  ],
  ru: [
    ["на вашем Mac", "на вашем компьютере"],
    ["на этом Mac", "на этом компьютере"],
    ["для macOS", "для Linux"],
    ["Как в оформлении macOS", "Как в оформлении системы"],
  ],
  it: [
    ["sul tuo Mac", "sul tuo computer"],
    ["su questo Mac", "su questo computer"],
    ["per macOS", "per Linux"],
    ["Segui l’aspetto di macOS", "Segui l’aspetto del sistema"],
  ],
  de: [
    ["auf deinem Mac", "auf deinem Computer"],
    ["auf diesem Mac", "auf diesem Computer"],
    ["für macOS", "für Linux"],
    ["Wie macOS-Darstellung", "Wie die Systemdarstellung"],
  ],
  ja: [
    ["このMac", "このコンピュータ"],
    ["macOS向け", "Linux向け"],
    ["macOSの外観に合わせる", "システムの外観に合わせる"],
  ],
  ko: [
    ["내 Mac", "내 컴퓨터"],
    ["이 Mac", "이 컴퓨터"],
    ["macOS용", "Linux용"],
    ["macOS 화면 모드를 따르거나", "시스템 화면 모드를 따르거나"],
  ],
  th: [
    ["เครื่อง Mac ของคุณ", "คอมพิวเตอร์ของคุณ"],
    ["บน Mac ของคุณ", "บนคอมพิวเตอร์ของคุณ"],
    ["บน Mac เครื่องนี้", "บนคอมพิวเตอร์เครื่องนี้"],
    ["สำหรับ macOS", "สำหรับ Linux"],
    ["ตามลักษณะที่ปรากฏของ macOS", "ตามลักษณะที่ปรากฏของระบบ"],
  ],
  vi: [
    ["máy Mac của bạn", "máy tính của bạn"],
    ["máy Mac này", "máy tính này"],
    ["dành cho macOS", "dành cho Linux"],
    ["Theo giao diện của macOS", "Theo giao diện hệ thống"],
  ],
  id: [
    ["di Mac Anda", "di komputer Anda"],
    ["di Mac ini", "di komputer ini"],
    ["untuk macOS", "untuk Linux"],
    ["Ikuti tampilan macOS", "Ikuti tampilan sistem"],
  ],
  tr: [
    ["Mac’inizde", "bilgisayarınızda"],
    ["bu Mac’te", "bu bilgisayarda"],
    ["macOS için", "Linux için"],
    ["macOS görünümünü izleyin", "Sistem görünümünü izleyin"],
  ],
  pl: [
    ["na Twoim Macu", "na Twoim komputerze"],
    ["na tym Macu", "na tym komputerze"],
    ["dla macOS", "dla Linuksa"],
    ["Zgodnie z wyglądem macOS", "Zgodnie z wyglądem systemu"],
  ],
};

function replaceAll(text: string, rules: Rules): string {
  let out = text;
  for (const [from, to] of rules) out = out.split(from).join(to);
  return out;
}

// The names a PC keyboard's legends give the keys, in the interface's language ("Strg" in German).
export interface KeyNames {
  ctrl: string;
  shift: string;
  enter: string;
}
const ENGLISH_KEYS: KeyNames = { ctrl: "Ctrl", shift: "Shift", enter: "Enter" };
export const keyNames = (t: (key: "keys.ctrl" | "keys.shift" | "keys.enter") => string): KeyNames => ({
  ctrl: t("keys.ctrl"),
  shift: t("keys.shift"),
  enter: t("keys.enter"),
});

// A shortcut label: "⌘" and "⌘⇧" on macOS, "Ctrl+" and "Ctrl+Shift+" elsewhere ("Enter" for "↵"),
// with the keys named in the given language.
export function shortcutLabel(key: string, platform: Platform, { shift = false, names = ENGLISH_KEYS } = {}): string {
  if (platform === "macos") return `${shift ? "⌘⇧" : "⌘"}${key}`;
  return `${names.ctrl}+${shift ? `${names.shift}+` : ""}${key === "↵" ? names.enter : key}`;
}

// Shortcut symbols written in a text as a PC keyboard names them: the same label as `shortcutLabel`.
export function pcShortcuts(text: string, names: KeyNames = ENGLISH_KEYS): string {
  return text
    .replace(/⌘⇧([A-Za-z0-9])/g, (_, key: string) => shortcutLabel(key, "linux", { shift: true, names }))
    .replace(/⌘↵/g, () => shortcutLabel("↵", "linux", { names }))
    .replace(/⌘([A-Za-z0-9,+-])/g, (_, key: string) => shortcutLabel(key, "linux", { names }))
    .replace(/⌥/g, "Alt");
}

// A translated text as the user of this platform reads it; `names` are the key names of the
// text's language.
export function platformText(text: string, platform: Platform, locale: Locale, names: KeyNames = ENGLISH_KEYS): string {
  if (platform === "macos") return text;
  if (platform === "windows") return pcShortcuts(replaceAll(text, WINDOWS_FILE_MANAGER[locale] ?? WINDOWS_FILE_MANAGER.en!), names);
  const own = replaceAll(replaceAll(text, LINUX_FILE_MANAGER[locale] ?? LINUX_FILE_MANAGER.en!), LINUX_MAC_MENTIONS[locale]);
  return pcShortcuts(replaceAll(own, LINUX_MAC_MENTIONS.en), names);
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
