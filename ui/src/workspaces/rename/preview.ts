// The live preview: every item's new name, target, issues and status, computed from the rules,
// the mode, the conflict policy and the names already on disk, as the back end will execute it.
import { joinPath } from "../../lib/paths";
import type { RenameRule } from "./rules";
import { applyRule, escapeRegExp, joinName, splitName, type ItemFacts } from "./transforms";

export type RenameMode = "inplace" | "copy";
export type ConflictPolicy = "autoSuffix" | "abort" | "skip";
export type PreviewStatus = "unchecked" | "unchanged" | "ready" | "warning" | "auto-resolved" | "conflict" | "error";
export type Issue = "empty" | "invalid-char" | "too-long" | "hidden" | "ext-changed" | "duplicate" | "exists-on-disk" | "auto-suffixed";

export interface PreviewItem extends ItemFacts {
  id: string;
  path: string;
  name: string;
  directory: string;
  checked: boolean;
  manualName: string | null;
}

export interface DiffSegment {
  text: string;
  kind: "same" | "added";
}

export interface RenamePreview {
  itemId: string;
  originalName: string;
  newName: string;
  targetPath: string;
  changed: boolean;
  status: PreviewStatus;
  issues: Issue[];
  diffNew: DiffSegment[];
}

export interface PreviewSummary {
  total: number;
  checked: number;
  willRename: number;
  conflicts: number;
  errors: number;
  warnings: number;
  autoResolved: number;
  ruleErrors: Record<string, string>;
}

export interface PreviewInput {
  items: readonly PreviewItem[];
  rules: readonly RenameRule[];
  mode: RenameMode;
  outputDir: string | null;
  policy: ConflictPolicy;
  listing: Readonly<Record<string, readonly string[]>>;
}

const ERROR_ISSUES: readonly Issue[] = ["empty", "invalid-char", "too-long"];
const encoder = new TextEncoder();
const utf8Length = (s: string) => encoder.encode(s).length;
const isJpeg = (ext: string) => ext === "jpg" || ext === "jpeg";

function compile(rules: readonly RenameRule[]) {
  const patterns = new Map<string, RegExp>();
  const ruleErrors: Record<string, string> = {};
  for (const rule of rules) {
    if (rule.type !== "replace" || !rule.enabled || rule.find === "") continue;
    try {
      const source = rule.useRegex ? rule.find : escapeRegExp(rule.find);
      patterns.set(rule.id, new RegExp(source, (rule.replaceAll ? "g" : "") + (rule.caseSensitive ? "" : "i")));
    } catch (error) {
      ruleErrors[rule.id] = error instanceof Error ? error.message : String(error);
    }
  }
  return { patterns, ruleErrors };
}

// The counters of the numbering and template rules, per rule and, with reset per folder, per folder.
function counters(rules: readonly RenameRule[]) {
  const perRule = new Map<string, Map<string, number>>();
  const reset = new Map(rules.map((r) => [r.id, (r.type === "numbering" || r.type === "template") && r.resetPerFolder]));
  return (ruleId: string, directory: string) => {
    const folder = reset.get(ruleId) ? directory || "__root__" : "";
    const map = perRule.get(ruleId) ?? new Map<string, number>();
    perRule.set(ruleId, map);
    const value = map.get(folder) ?? 0;
    map.set(folder, value + 1);
    return value;
  };
}

function issuesOf(oldName: string, newName: string, stem: string, ext: string): Issue[] {
  const issues: Issue[] = [];
  if (newName.trim() === "" || stem.trim() === "" || newName === "." || newName === "..") issues.push("empty");
  if (/[/:\0]/.test(newName)) issues.push("invalid-char");
  if (utf8Length(newName) > 255) issues.push("too-long");
  if (newName.startsWith(".") && !oldName.startsWith(".")) issues.push("hidden");
  const oldExt = splitName(oldName).ext.toLowerCase();
  const newExt = ext.toLowerCase();
  if (oldExt !== "" && newExt !== oldExt && !(isJpeg(oldExt) && isJpeg(newExt))) issues.push("ext-changed");
  return issues;
}

export function diffSegments(oldName: string, newName: string): DiffSegment[] {
  if (oldName === newName) return [{ text: newName, kind: "same" }];
  const a = Array.from(oldName);
  const b = Array.from(newName);
  let prefix = 0;
  while (prefix < a.length && prefix < b.length && a[prefix] === b[prefix]) prefix++;
  let suffix = 0;
  while (suffix < a.length - prefix && suffix < b.length - prefix && a[a.length - 1 - suffix] === b[b.length - 1 - suffix]) suffix++;
  const segments: DiffSegment[] = [
    { text: b.slice(0, prefix).join(""), kind: "same" },
    { text: b.slice(prefix, b.length - suffix).join(""), kind: "added" },
    { text: b.slice(b.length - suffix).join(""), kind: "same" },
  ];
  return segments.filter((s) => s.text !== "");
}

interface Named {
  item: PreviewItem;
  folder: string;
  stem: string;
  ext: string;
  newName: string;
  target: string;
  changed: boolean;
  issues: Issue[];
}

function nameItems(input: PreviewInput, patterns: Map<string, RegExp>): Named[] {
  const take = counters(input.rules);
  return input.items.map((item) => {
    const folder = input.mode === "copy" && input.outputDir ? input.outputDir : item.directory;
    if (!item.checked) {
      return { item, folder, stem: "", ext: "", newName: item.name, target: joinPath(folder, item.name), changed: false, issues: [] };
    }
    let { stem, ext } = splitName(item.manualName ?? item.name);
    if (item.manualName === null) {
      const ctx = { pattern: (id: string) => patterns.get(id), takeCounter: (id: string) => take(id, item.directory) };
      for (const rule of input.rules) if (rule.enabled) ({ stem, ext } = applyRule(rule, stem, ext, item, ctx));
    }
    const newName = joinName(stem, ext);
    const changed = (input.mode === "copy" && !!input.outputDir) || newName !== item.name;
    return {
      item,
      folder,
      stem,
      ext,
      newName,
      target: joinPath(folder, newName),
      changed,
      issues: issuesOf(item.name, newName, stem, ext),
    };
  });
}

// One walk over the named items; `staying` holds the lower-cased paths of items that keep their
// name although they would change (conflicts under "skip", which are not sent).
function resolve(named: readonly Named[], input: PreviewInput, staying: ReadonlySet<string>): RenamePreview[] {
  const lower = (s: string) => s.toLowerCase();
  const vacated = new Set<string>();
  if (input.mode === "inplace") {
    for (const n of named) if (n.item.checked && n.changed && !staying.has(lower(n.item.path))) vacated.add(lower(n.item.path));
  }
  const occupied = new Set<string>();
  for (const [folder, names] of Object.entries(input.listing)) {
    for (const name of names) {
      const key = lower(joinPath(folder, name));
      if (!vacated.has(key)) occupied.add(key);
    }
  }
  for (const n of named) if (!n.item.checked) occupied.add(lower(n.item.path));
  const counts = new Map<string, number>();
  const targetKeys = named.map((n) => lower(n.target));
  named.forEach((n, i) => {
    if (n.item.checked && n.changed) counts.set(targetKeys[i], (counts.get(targetKeys[i]) ?? 0) + 1);
  });

  const claimed = new Set<string>();
  return named.map((n, index) => {
    const base = { itemId: n.item.id, originalName: n.item.name, changed: n.changed };
    if (!n.item.checked) {
      return {
        ...base,
        newName: n.item.name,
        targetPath: n.item.path,
        status: "unchecked",
        issues: [],
        diffNew: diffSegments(n.item.name, n.item.name),
      };
    }
    const issues = [...n.issues];
    const hasError = issues.some((i) => ERROR_ISSUES.includes(i));
    let { newName, target } = n;
    if (n.changed && !hasError) {
      const key = targetKeys[index];
      const shared = (counts.get(key) ?? 0) > 1;
      const collision = occupied.has(key) || (input.policy === "autoSuffix" ? claimed.has(key) : shared);
      if (collision && input.policy === "autoSuffix") {
        for (let i = 1; i <= 99999; i++) {
          const candidate = joinName(`${n.stem}_${i}`, n.ext);
          const path = joinPath(n.folder, candidate);
          if (!occupied.has(lower(path)) && !claimed.has(lower(path))) {
            newName = candidate;
            target = path;
            break;
          }
        }
        issues.push("auto-suffixed");
      } else if (collision) {
        if (shared) issues.push("duplicate");
        if (occupied.has(key)) issues.push("exists-on-disk");
      }
      claimed.add(lower(target));
    }
    const status: PreviewStatus = !n.changed
      ? hasError
        ? "error"
        : "unchanged"
      : hasError
        ? "error"
        : issues.includes("duplicate") || issues.includes("exists-on-disk")
          ? "conflict"
          : issues.includes("auto-suffixed")
            ? "auto-resolved"
            : issues.includes("hidden") || issues.includes("ext-changed")
              ? "warning"
              : "ready";
    return { ...base, newName, targetPath: target, status, issues, diffNew: diffSegments(n.item.name, newName) };
  });
}

export function computeRenamePreview(input: PreviewInput): { previews: RenamePreview[]; summary: PreviewSummary } {
  const { patterns, ruleErrors } = compile(input.rules);
  const named = nameItems(input, patterns);
  // A conflict under "skip" is not sent, so its file keeps its name: whatever was to take that
  // name conflicts too, as the back end will find.
  let staying = new Set<string>();
  let previews = resolve(named, input, staying);
  while (input.policy === "skip" && input.mode === "inplace") {
    const next = new Set(named.filter((_, i) => previews[i].status === "conflict").map((n) => n.item.path.toLowerCase()));
    if (next.size === staying.size) break;
    staying = next;
    previews = resolve(named, input, staying);
  }
  const count = (status: PreviewStatus) => previews.filter((p) => p.status === status).length;
  return {
    previews,
    summary: {
      total: input.items.length,
      checked: input.items.filter((i) => i.checked).length,
      willRename: previews.filter((p) => p.status === "ready" || p.status === "warning" || p.status === "auto-resolved").length,
      conflicts: count("conflict"),
      errors: count("error"),
      warnings: count("warning"),
      autoResolved: count("auto-resolved"),
      ruleErrors,
    },
  };
}
