// The record a batch workspace keeps per input, and what every batch screen does with its list:
// merging new items, throwing results away, taking a result in.
import { assetUrl } from "../../commands";
import type { ItemResult } from "./batchRun";
import { dirName } from "../../lib/paths";

export type ItemStatus = "pending" | "running" | "done" | "error";

// `X` names the statuses a tool adds to the four (convert's "skipped").
export interface ImageItem<F extends string = string, X extends string = never> {
  id: string;
  path: string; // empty for a file of the browser preview's own file input
  name: string;
  directory: string;
  sizeBytes: number;
  width: number;
  height: number;
  src: string;
  format: F | null; // null: the tool cannot read it
  status: ItemStatus | X;
  error: string | null;
  bytesOut: number | null;
  outputPath: string | null;
  outputSrc: string | null;
  elapsedMs: number | null;
  // The reader's reason when the file could not be read at intake: listed, marked, never run.
  unreadable?: string | null;
}

// Any tool's item: what the shared list, run and layouts need of it.
export type AnyItem = ImageItem<string, string>;

export interface ItemSource {
  path: string;
  name: string;
  sizeBytes: number;
  width: number;
  height: number;
  src?: string; // defaults to the local-file address of the path
}

export const newItemId = (): string => crypto.randomUUID();

export function makeItem<F extends string>(source: ItemSource, format: F | null, error: string | null = null): ImageItem<F> {
  return {
    id: newItemId(),
    path: source.path,
    name: source.name,
    directory: source.path ? dirName(source.path) : "",
    sizeBytes: source.sizeBytes,
    width: source.width,
    height: source.height,
    src: source.src ?? (source.path ? assetUrl(source.path) : ""),
    format,
    status: "pending",
    error,
    bytesOut: null,
    outputPath: null,
    outputSrc: null,
    elapsedMs: null,
  };
}

// The new items after the old ones; a path already listed (or repeated among the new ones) is
// not added again, while items without a path always are.
export function mergeItems<T extends { path: string }>(list: readonly T[], incoming: readonly T[]): { items: T[]; appended: number } {
  const seen = new Set(list.map((item) => item.path).filter((path) => path !== ""));
  const fresh = incoming.filter((item) => {
    if (item.path === "") return true;
    if (seen.has(item.path)) return false;
    seen.add(item.path);
    return true;
  });
  return { items: fresh.length === 0 ? [...list] : [...list, ...fresh], appended: fresh.length };
}

// The address of a written output, fresh on every arrival so that a rewritten file is loaded
// again rather than served from the web view's cache.
export const outputSrcOf = (path: string): string => `${assetUrl(path)}?v=${Date.now()}`;

export const isRunnable = (item: AnyItem): boolean => item.format !== null && item.path !== "" && !item.unreadable;

// The run button's words: the first-run key while any of `items` is open (pending or failed) or
// none is done, else the re-run key.
export function runLabelKey<F extends string, A extends string>(items: readonly AnyItem[], first: F, again: A): F | A {
  const open = items.some((item) => item.status === "pending" || item.status === "error");
  return open || !items.some((item) => item.status === "done") ? first : again;
}

// The items a press of the run button takes: the runnable ones not done yet, or all of them
// again when every one is done.
export function defaultCandidates<I extends AnyItem>(items: readonly I[]): I[] {
  const runnable = items.filter(isRunnable);
  const open = runnable.filter((item) => item.status !== "done");
  return open.length > 0 ? open : runnable;
}

// A parameter changed: every item that is not pending goes back to pending without its results;
// the remembered output path stays only when the output names stay as they were. Pending items
// and items the tool cannot read keep their identity, so nothing redraws them.
export function throwAwayResults<T extends AnyItem>(
  items: readonly T[],
  keepOutputPath: boolean,
  extra?: Partial<T>,
  keeps?: (item: T) => boolean,
): T[] {
  let changed = false;
  const next = items.map((item) => {
    if (item.format === null || keeps?.(item)) return item;
    if (item.status === "pending" && (keepOutputPath || item.outputPath === null)) return item;
    changed = true;
    return {
      ...item,
      status: "pending",
      bytesOut: null,
      outputSrc: null,
      elapsedMs: null,
      error: item.status === "pending" ? item.error : null,
      outputPath: keepOutputPath ? item.outputPath : null,
      ...extra,
    };
  });
  return changed ? next : (items as T[]);
}

// Replaces the items with these ids through `change`; the others keep their identity.
export function updateItems<T extends { id: string }>(items: readonly T[], ids: ReadonlySet<string>, change: (item: T) => T): T[] {
  return items.map((item) => (ids.has(item.id) ? change(item) : item));
}

// What the back end answers for a tool that writes one file per item.
export interface FileOutcome {
  output: string;
  bytesOut: number;
  elapsedMs: number;
}

// A report on its item, for tools that write one file per item: done with the output's size,
// path and fresh address; cancelled back to pending; failed with the report's text or the
// tool's `failedText`.
export function applyFileResult<I extends AnyItem>(item: I, result: ItemResult<FileOutcome>, failedText: string): I {
  switch (result.kind) {
    case "done":
      return {
        ...item,
        status: "done",
        error: null,
        bytesOut: result.outcome.bytesOut,
        outputPath: result.outcome.output,
        outputSrc: outputSrcOf(result.outcome.output),
        elapsedMs: result.outcome.elapsedMs,
      };
    case "cancelled":
      return { ...item, status: "pending", error: null, bytesOut: null, outputSrc: null, elapsedMs: null };
    case "error":
      return { ...item, status: "error", error: result.error || failedText };
  }
}
