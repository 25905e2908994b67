// Every preference the interface stores, with its key, its values and its default. Nothing of
// it reaches the back end except the theme word (which the theme sends itself).
import { readStored, writeStored } from "./storage";

export interface Preference<T> {
  key: string;
  read(): T;
  write(value: T): void;
}

function choice<T extends string>(key: string, values: readonly T[], fallback: T, aliases: Record<string, T> = {}): Preference<T> {
  return {
    key,
    read() {
      const value = readStored(key);
      if (value !== null && value in aliases) return aliases[value];
      return values.includes(value as T) ? (value as T) : fallback;
    },
    write: (value) => writeStored(key, value),
  };
}

function flag(key: string, fallback: boolean): Preference<boolean> {
  return {
    key,
    read() {
      const value = readStored(key);
      return value === "1" ? true : value === "0" ? false : fallback;
    },
    write: (value) => writeStored(key, value ? "1" : "0"),
  };
}

// A JSON array; its entries are checked by the screen that owns them.
function jsonArray(key: string): Preference<unknown[]> {
  return {
    key,
    read() {
      try {
        const value: unknown = JSON.parse(readStored(key) ?? "[]");
        return Array.isArray(value) ? value : [];
      } catch {
        return [];
      }
    },
    write: (value) => writeStored(key, JSON.stringify(value)),
  };
}

const LAYOUT3 = ["compare", "grid", "list"] as const;
const LAYOUT2 = ["grid", "list"] as const;

// The theme, the language and the pinned tools have richer rules and live with their owners
// (shell/theme.tsx, i18n, shell/pins.ts); their keys are listed here with the others.
export const THEME_KEY = "velmora-theme";
export const LOCALE_KEY = "velmora-locale";
export const RAIL_PINNED_KEY = "velmora-rail-pinned";

export const PREFERENCES = {
  railCollapsed: flag("velmora-rail-collapsed", false),
  compressLayout: choice("velmora-compress-layout", LAYOUT3, "compare"),
  convertLayout: choice("velmora-convert-layout", LAYOUT2, "grid"),
  cropMode: choice("velmora-crop-mode", ["batch", "manual", "auto"] as const, "batch"),
  resizeLayout: choice("velmora-resize-layout", LAYOUT2, "grid"),
  removeBgLayout: choice("velmora-remove-bg-layout", LAYOUT3, "compare"),
  upscaleLayout: choice("velmora-upscale-layout", LAYOUT3, "compare"),
  whiteBgLayout: choice("velmora-white-bg-layout", ["canvas", "grid", "list"] as const, "canvas", { compare: "canvas" }),
  outlineLayout: choice("velmora-outline-layout", ["canvas", "grid", "list"] as const, "canvas"),
  splitLayout: choice("velmora-split-layout", ["stage", "grid", "list"] as const, "stage"),
  stitchMode: choice("velmora-stitch-mode", ["free", "ratio"] as const, "free"),
  watermarkLayout: choice("velmora-watermark-layout-v2", ["single", "grid", "list"] as const, "single"),
  renamePresets: jsonArray("velmora-rename-presets"),
  renameThumbs: flag("velmora-rename-thumbs", true),
  renameRecursive: flag("velmora-rename-recursive", false),
  pipelinePresets: jsonArray("velmora-pipeline-presets"),
} as const;

export const STORAGE_KEYS: readonly string[] = [THEME_KEY, LOCALE_KEY, RAIL_PINNED_KEY, ...Object.values(PREFERENCES).map((p) => p.key)];
