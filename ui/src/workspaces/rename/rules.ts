// The naming rules: their records, the values a new rule gets, the editors' bounds and the
// built-in presets.
import { newItemId } from "../shared/items";

export type RuleType = "replace" | "add" | "remove" | "numbering" | "case" | "template" | "extension";

interface RuleBase {
  id: string;
  enabled: boolean;
  collapsed: boolean;
}

export interface ReplaceRule extends RuleBase {
  type: "replace";
  find: string;
  replace: string;
  useRegex: boolean;
  caseSensitive: boolean;
  replaceAll: boolean;
}
export interface AddRule extends RuleBase {
  type: "add";
  text: string;
  position: "prefix" | "suffix" | "index";
  index: number;
  fromEnd: boolean;
}
export interface RemoveRule extends RuleBase {
  type: "remove";
  mode: "whitespace" | "chars" | "range";
  text: string;
  caseSensitive: boolean;
  rangeFrom: "start" | "end";
  rangeStart: number;
  rangeCount: number;
  stripSymbols: boolean;
}
export interface NumberingRule extends RuleBase {
  type: "numbering";
  position: "suffix" | "prefix" | "replace";
  start: number;
  step: number;
  padding: number;
  separator: string;
  resetPerFolder: boolean;
}
export type CaseMode = "lower" | "upper" | "title" | "snake" | "kebab" | "camel";
export interface CaseRule extends RuleBase {
  type: "case";
  mode: CaseMode;
}
export type DateFormat = "YYYYMMDD" | "YYYY-MM-DD" | "YYYY_MM_DD";
export interface TemplateRule extends RuleBase {
  type: "template";
  pattern: string;
  dateFormat: DateFormat;
  indexStart: number;
  indexStep: number;
  indexPadding: number;
  resetPerFolder: boolean;
}
export interface ExtensionRule extends RuleBase {
  type: "extension";
  mode: "lower" | "upper" | "normalize-jpg" | "replace";
  customExt: string;
}

export type RenameRule = ReplaceRule | AddRule | RemoveRule | NumberingRule | CaseRule | TemplateRule | ExtensionRule;
// A rule as presets store it.
export type StoredRule = DistributiveOmit<RenameRule, "id" | "collapsed">;
type DistributiveOmit<T, K extends PropertyKey> = T extends unknown ? Omit<T, K> : never;

// The add-rule menu's order.
export const RULE_TYPES: readonly RuleType[] = ["replace", "add", "numbering", "remove", "case", "template", "extension"];

const DEFAULTS: { [T in RuleType]: Omit<Extract<RenameRule, { type: T }>, keyof RuleBase> } = {
  replace: { type: "replace", find: "", replace: "", useRegex: false, caseSensitive: false, replaceAll: true },
  add: { type: "add", text: "", position: "prefix", index: 0, fromEnd: false },
  remove: {
    type: "remove",
    mode: "whitespace",
    text: "",
    caseSensitive: false,
    rangeFrom: "start",
    rangeStart: 0,
    rangeCount: 1,
    stripSymbols: false,
  },
  numbering: { type: "numbering", position: "suffix", start: 1, step: 1, padding: 2, separator: "_", resetPerFolder: false },
  case: { type: "case", mode: "lower" },
  template: {
    type: "template",
    pattern: "{name}_{index}",
    dateFormat: "YYYYMMDD",
    indexStart: 1,
    indexStep: 1,
    indexPadding: 2,
    resetPerFolder: false,
  },
  extension: { type: "extension", mode: "lower", customExt: "" },
};

export function newRule<T extends RuleType>(type: T): Extract<RenameRule, { type: T }> {
  return { id: newItemId(), enabled: true, collapsed: false, ...DEFAULTS[type] } as unknown as Extract<RenameRule, { type: T }>;
}

// A stored rule over the values a new rule of its type gets, so that a preset saved by an older
// build still has every field.
export const fromStored = (rule: StoredRule): RenameRule =>
  ({ ...newRule(rule.type), ...rule, id: newItemId(), collapsed: false }) as RenameRule;

export const isRuleType = (type: unknown): type is RuleType => RULE_TYPES.includes(type as RuleType);

export function toStored(rule: RenameRule): StoredRule {
  const { id: _id, collapsed: _collapsed, ...rest } = rule;
  return rest as StoredRule;
}

// The number fields' editor bounds.
export const BOUNDS = {
  index: [0, 200],
  rangeStart: [0, 200],
  rangeCount: [0, 200],
  start: [0, 999999],
  step: [1, 1000],
  padding: [1, 6],
  indexPadding: [1, 6],
} as const;

// A typed value: whole numbers clamped into the bounds; text that is no number is ignored (null).
export function clampTyped(text: string, [low, high]: readonly [number, number]): number | null {
  const value = Number.parseInt(text, 10);
  if (Number.isNaN(value)) return null;
  return Math.min(high, Math.max(low, value));
}

export const SEPARATOR_MAX = 6;
export const TEMPLATE_TOKENS = [
  "{name}",
  "{index}",
  "{folder}",
  "{dims}",
  "{width}",
  "{height}",
  "{date}",
  "{created}",
  "{taken}",
  "{camera}",
];

export interface RenamePreset {
  id: string;
  name: string;
  rules: StoredRule[];
  builtIn: boolean;
}

const template = (pattern: string, indexPadding: number, resetPerFolder: boolean): StoredRule => ({
  type: "template",
  enabled: true,
  pattern,
  dateFormat: "YYYYMMDD",
  indexStart: 1,
  indexStep: 1,
  indexPadding,
  resetPerFolder,
});
const extension = (mode: ExtensionRule["mode"]): StoredRule => ({ type: "extension", enabled: true, mode, customExt: "" });

// Their names are the label keys `rename.preset.{name}`.
export const BUILT_IN_PRESETS: readonly RenamePreset[] = [
  { id: "builtin-sku", name: "sku", builtIn: true, rules: [template("{folder}_{index}", 2, true), extension("lower")] },
  {
    id: "builtin-web",
    name: "web",
    builtIn: true,
    rules: [
      { ...DEFAULTS.remove, enabled: true, mode: "whitespace", stripSymbols: true },
      { type: "case", enabled: true, mode: "kebab" },
      extension("normalize-jpg"),
    ],
  },
  { id: "builtin-dims", name: "dims", builtIn: true, rules: [template("{name}_{dims}", 2, false)] },
  { id: "builtin-date", name: "date", builtIn: true, rules: [template("{taken}_{index}", 3, false), extension("normalize-jpg")] },
  {
    id: "builtin-sequence",
    name: "sequence",
    builtIn: true,
    rules: [{ ...DEFAULTS.numbering, enabled: true, position: "replace", padding: 3 }, extension("lower")],
  },
];
