// The rename list's items, their sort orders, the stored presets and switches.
import { assetUrl } from "../../commands";
import { baseName, dirName } from "../../lib/paths";
import { readFlag, readStored, writeFlag, writeStored } from "../../lib/storage";
import { newItemId } from "../shared/items";
import type { ItemFacts } from "./transforms";
import { isRuleType, type RenamePreset, type StoredRule } from "./rules";

export const RENAME_EXTENSIONS = ["png", "jpg", "jpeg", "webp", "heic", "heif", "tif", "tiff", "bmp", "gif", "avif", "svg"];

// A record of the back end's scan: the facts the naming templates read, and where the file is.
export interface RenameFileInfo extends ItemFacts {
  path: string;
  name: string;
  directory: string;
  sizeBytes: number;
}

export interface RenameItem extends RenameFileInfo {
  id: string;
  src: string;
  checked: boolean;
  manualName: string | null;
  lastStatus: "done" | "error" | "skipped" | null;
  lastError: string | null;
}

export const itemOf = (info: RenameFileInfo, src = info.path ? assetUrl(info.path) : ""): RenameItem => ({
  ...info,
  id: newItemId(),
  src,
  checked: true,
  manualName: null,
  lastStatus: null,
  lastError: null,
});

// The item under its new path: name and folders follow, the thumbnail is fetched again.
export function movedTo(item: RenameItem, path: string): RenameItem {
  const directory = dirName(path);
  return {
    ...item,
    path,
    name: baseName(path),
    directory,
    parentFolder: baseName(directory),
    src: `${assetUrl(path)}?v=${Date.now()}`,
  };
}

export type SortKey =
  "manual" | "name-asc" | "name-desc" | "modified-desc" | "modified-asc" | "created-desc" | "taken-desc" | "dims-desc" | "size-desc";
export const SORT_KEYS: readonly SortKey[] = [
  "manual",
  "name-asc",
  "name-desc",
  "modified-desc",
  "modified-asc",
  "created-desc",
  "taken-desc",
  "dims-desc",
  "size-desc",
];
export const SORT_LABELS: Record<SortKey, string> = {
  manual: "rename.sort.manual",
  "name-asc": "rename.sort.nameAsc",
  "name-desc": "rename.sort.nameDesc",
  "modified-desc": "rename.sort.modifiedDesc",
  "modified-asc": "rename.sort.modifiedAsc",
  "created-desc": "rename.sort.createdDesc",
  "taken-desc": "rename.sort.takenDesc",
  "dims-desc": "rename.sort.dimsDesc",
  "size-desc": "rename.sort.sizeDesc",
};

const natural = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });
const COMPARE: Record<Exclude<SortKey, "manual">, (a: RenameItem, b: RenameItem) => number> = {
  "name-asc": (a, b) => natural.compare(a.name, b.name),
  "name-desc": (a, b) => natural.compare(b.name, a.name),
  "modified-desc": (a, b) => (b.modifiedMs ?? 0) - (a.modifiedMs ?? 0),
  "modified-asc": (a, b) => (a.modifiedMs ?? 0) - (b.modifiedMs ?? 0),
  "created-desc": (a, b) => (b.createdMs ?? 0) - (a.createdMs ?? 0),
  "taken-desc": (a, b) => {
    const x = a.takenDate ?? "",
      y = b.takenDate ?? "";
    return x === y ? (b.modifiedMs ?? 0) - (a.modifiedMs ?? 0) : x < y ? 1 : -1;
  },
  "dims-desc": (a, b) => b.width * b.height - a.width * a.height,
  "size-desc": (a, b) => b.sizeBytes - a.sizeBytes,
};

export const sortItems = (items: readonly RenameItem[], key: SortKey): RenameItem[] =>
  key === "manual" ? [...items] : [...items].sort(COMPARE[key]);

// Moves one item to another's place.
export function moveItem(items: readonly RenameItem[], fromId: string, toIndex: number): RenameItem[] {
  const from = items.findIndex((i) => i.id === fromId);
  if (from < 0) return [...items];
  const next = [...items];
  const [moved] = next.splice(from, 1);
  next.splice(Math.max(0, Math.min(next.length, toIndex > from ? toIndex - 1 : toIndex)), 0, moved);
  return next;
}

const PRESETS_KEY = "velmora-rename-presets";
const THUMBS_KEY = "velmora-rename-thumbs";
const RECURSIVE_KEY = "velmora-rename-recursive";

export function readPresets(): RenamePreset[] {
  try {
    const value: unknown = JSON.parse(readStored(PRESETS_KEY) ?? "[]");
    if (!Array.isArray(value)) return [];
    return value
      .filter((p) => p && typeof p.id === "string" && typeof p.name === "string" && Array.isArray(p.rules))
      .map((p) => ({ id: p.id, name: p.name, rules: (p.rules as StoredRule[]).filter((r) => r && isRuleType(r.type)), builtIn: false }));
  } catch {
    return [];
  }
}

export const writePresets = (presets: readonly RenamePreset[]): void =>
  writeStored(PRESETS_KEY, JSON.stringify(presets.map(({ id, name, rules }) => ({ id, name, rules }))));

export const readThumbs = () => readFlag(THUMBS_KEY, true);
export const writeThumbs = (on: boolean) => writeFlag(THUMBS_KEY, on);
export const readRecursive = () => readFlag(RECURSIVE_KEY, false);
export const writeRecursive = (on: boolean) => writeFlag(RECURSIVE_KEY, on);
