// The text steps of the naming rules: case conversion, counters, dates, token cleaning, and the
// rules applied to one stem.
import { splitFileName } from "../../lib/paths";
import type { CaseMode, DateFormat, RenameRule } from "./rules";

const chars = (s: string): string[] => Array.from(s);

export function splitName(name: string): { stem: string; ext: string } {
  const { base, extension } = splitFileName(name);
  return { stem: base, ext: extension.slice(1) };
}

export const joinName = (stem: string, ext: string): string => (ext === "" ? stem : `${stem}.${ext}`);

const words = (stem: string): string[] =>
  stem
    .replace(/([\p{Ll}\p{N}])(\p{Lu})/gu, "$1 $2")
    .replace(/[_\-\s]+/g, " ")
    .trim()
    .split(" ")
    .filter((w) => w !== "");

export function convertCase(stem: string, mode: CaseMode): string {
  switch (mode) {
    case "lower":
      return stem.toLowerCase();
    case "upper":
      return stem.toUpperCase();
    case "title":
      return stem.replace(/(?<=^|[\s_-])\S/gu, (c) => c.toUpperCase());
    default: {
      const list = words(stem);
      if (list.length === 0) return mode === "camel" ? stem : stem.toLowerCase();
      if (mode === "snake") return list.map((w) => w.toLowerCase()).join("_");
      if (mode === "kebab") return list.map((w) => w.toLowerCase()).join("-");
      return list.map((w, i) => (i === 0 ? w.toLowerCase() : w.charAt(0).toUpperCase() + w.slice(1).toLowerCase())).join("");
    }
  }
}

const whole = (value: unknown, fallback: number): number => {
  const n = Math.trunc(Number(value));
  return Number.isFinite(n) ? n : fallback;
};

export function formatCounter(start: unknown, step: unknown, padding: unknown, counter: number): string {
  const first = whole(start, 1);
  const by = whole(step, 1) || 1;
  const digits = Math.min(8, Math.max(1, whole(padding ?? 1, 1)));
  const value = first + counter * by;
  const text = String(Math.abs(value)).padStart(digits, "0");
  return value < 0 ? `-${text}` : text;
}

const SEPARATORS: Record<DateFormat, string> = { YYYYMMDD: "", "YYYY-MM-DD": "-", YYYY_MM_DD: "_" };
const two = (n: number) => String(n).padStart(2, "0");

export function formatDate(ms: number | null | undefined, format: DateFormat): string {
  if (ms === null || ms === undefined || !Number.isFinite(ms)) return "";
  const d = new Date(ms);
  if (Number.isNaN(d.getTime())) return "";
  const sep = SEPARATORS[format];
  return [String(d.getFullYear()).padStart(4, "0"), two(d.getMonth() + 1), two(d.getDate())].join(sep);
}

export function formatTaken(taken: string | null, modifiedMs: number | null, format: DateFormat): string {
  if (taken && taken.length >= 10) return [taken.slice(0, 4), taken.slice(5, 7), taken.slice(8, 10)].join(SEPARATORS[format]);
  return formatDate(modifiedMs, format);
}

// Folder and camera names as tokens: no character a file name may not hold.
export const cleanToken = (text: string): string => text.replace(/[/:\\*?<>|"\0]/g, "").trim();

const SYMBOL_RUNS = /[~`!@#$%^&*()[\]{}+=|;'",<>?]+/g;
export const escapeRegExp = (text: string): string => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

export interface ItemFacts {
  parentFolder: string;
  width: number;
  height: number;
  createdMs: number | null;
  modifiedMs: number | null;
  takenDate: string | null;
  cameraModel: string | null;
}

// What one item's run of the rules needs besides the rule: the compiled pattern of a replace
// rule, and the next value of a counting rule's counter.
export interface RuleContext {
  pattern: (ruleId: string) => RegExp | undefined;
  takeCounter: (ruleId: string) => number;
}

function insertAt(stem: string, text: string, index: number, fromEnd: boolean): string {
  const list = chars(stem);
  const n = Math.max(0, Math.trunc(index) || 0);
  const at = fromEnd ? Math.max(0, list.length - n) : Math.min(n, list.length);
  return list.slice(0, at).join("") + text + list.slice(at).join("");
}

function removeRange(stem: string, fromEnd: boolean, start: number, count: number): string {
  const n = Math.max(0, Math.trunc(count) || 0);
  const offset = Math.max(0, Math.trunc(start) || 0);
  const list = chars(stem);
  if (n === 0 || list.length === 0) return stem;
  if (!fromEnd) return [...list.slice(0, offset), ...list.slice(offset + n)].join("");
  const end = Math.max(0, list.length - offset);
  return [...list.slice(0, Math.max(0, end - n)), ...list.slice(end)].join("");
}

// One rule on the current stem and extension.
export function applyRule(rule: RenameRule, stem: string, ext: string, facts: ItemFacts, ctx: RuleContext): { stem: string; ext: string } {
  switch (rule.type) {
    case "replace": {
      const pattern = ctx.pattern(rule.id);
      if (!pattern) return { stem, ext };
      pattern.lastIndex = 0;
      return { stem: stem.replace(pattern, rule.replace), ext };
    }
    case "add":
      if (rule.text === "") return { stem, ext };
      if (rule.position === "prefix") return { stem: rule.text + stem, ext };
      if (rule.position === "suffix") return { stem: stem + rule.text, ext };
      return { stem: insertAt(stem, rule.text, rule.index, rule.fromEnd), ext };
    case "remove":
      if (rule.mode === "whitespace") {
        const squeezed = stem.trim().replace(/\s+/g, " ");
        return { stem: rule.stripSymbols ? squeezed.replace(SYMBOL_RUNS, "") : squeezed, ext };
      }
      if (rule.mode === "chars") {
        if (rule.text === "") return { stem, ext };
        return { stem: stem.replace(new RegExp(escapeRegExp(rule.text), rule.caseSensitive ? "g" : "gi"), ""), ext };
      }
      return { stem: removeRange(stem, rule.rangeFrom === "end", rule.rangeStart, rule.rangeCount), ext };
    case "numbering": {
      const value = formatCounter(rule.start, rule.step, rule.padding, ctx.takeCounter(rule.id));
      if (rule.position === "replace") return { stem: value, ext };
      return { stem: rule.position === "prefix" ? value + rule.separator + stem : stem + rule.separator + value, ext };
    }
    case "case":
      return { stem: convertCase(stem, rule.mode), ext };
    case "template":
      return { stem: fillTemplate(rule, stem, facts, ctx.takeCounter(rule.id)), ext };
    case "extension": {
      if (rule.mode === "lower") return { stem, ext: ext.toLowerCase() };
      if (rule.mode === "upper") return { stem, ext: ext.toUpperCase() };
      if (rule.mode === "normalize-jpg") {
        const lower = ext.toLowerCase();
        return { stem, ext: lower === "jpeg" ? "jpg" : lower };
      }
      const custom = rule.customExt.trim().replace(/^\.+/, "");
      return { stem, ext: custom === "" ? ext : custom };
    }
  }
}

function fillTemplate(rule: Extract<RenameRule, { type: "template" }>, stem: string, facts: ItemFacts, counter: number): string {
  const size = (n: number) => (n > 0 ? String(n) : "");
  const tokens: [string, () => string][] = [
    ["{name}", () => stem],
    ["{index}", () => formatCounter(rule.indexStart, rule.indexStep, rule.indexPadding, counter)],
    ["{folder}", () => cleanToken(facts.parentFolder)],
    ["{dims}", () => (facts.width > 0 && facts.height > 0 ? `${facts.width}x${facts.height}` : "")],
    ["{width}", () => size(facts.width)],
    ["{height}", () => size(facts.height)],
    ["{date}", () => formatDate(facts.modifiedMs, rule.dateFormat)],
    ["{created}", () => formatDate(facts.createdMs, rule.dateFormat)],
    ["{taken}", () => formatTaken(facts.takenDate, facts.modifiedMs, rule.dateFormat)],
    ["{camera}", () => cleanToken(facts.cameraModel ?? "")],
  ];
  let out = rule.pattern;
  for (const [token, value] of tokens) if (out.includes(token)) out = out.split(token).join(value());
  return out;
}
