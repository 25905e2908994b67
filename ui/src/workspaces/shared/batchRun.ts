// The run protocol of every batch screen: subscribe to the tool's progress, send the batch, take
// each item's first report (event or answer, whichever comes first), fail what the answer left
// unreported when the command itself fails, and always end the subscription.
import type { Unlisten } from "../../commands/bridge";
import { errorText } from "../../commands";
import type { BatchItem } from "../../commands/types";

export type ItemResult<O> =
  | { kind: "done"; outcome: O }
  // null: the tool's own failure text; `command`: the whole command failed before answering for the item
  | { kind: "error"; error: string | null; command?: boolean }
  | { kind: "cancelled" };

export interface BatchCounts {
  done: number;
  failed: number;
  cancelled: number;
  commandError?: string; // the text of the whole command's failure
}

// How far a started item is, where its tool says so (the tiles of an upscale).
export interface ItemProgress {
  percent: number | null;
  tileCurrent?: number;
  tileTotal?: number;
}

// A progress report: an item's result, or (model-driven batches) the news that it has started,
// again with each step it makes.
export type Report<O> = BatchItem<O> & { started?: boolean; progress?: ItemProgress };

export interface BatchRun<R, O, K> {
  requests: readonly R[];
  keys: readonly K[]; // what identifies the item of each request, in request order
  keyOfReport: (report: BatchItem<O>) => K;
  subscribe: (handler: (report: Report<O>) => void) => Unlisten;
  send: (requests: R[]) => Promise<BatchItem<O>[]>;
  onResult: (key: K, result: ItemResult<O>) => void;
  onStarted?: (key: K, progress?: ItemProgress) => void; // an item not yet finished has started or moved on
}

export function resultOf<O>(report: BatchItem<O>): ItemResult<O> {
  if (report.cancelled) return { kind: "cancelled" };
  if (report.outcome) return { kind: "done", outcome: report.outcome };
  return { kind: "error", error: report.error };
}

export async function runBatch<R, O, K>(run: BatchRun<R, O, K>): Promise<BatchCounts> {
  const waiting = new Set<K>(run.keys);
  const counts: BatchCounts = { done: 0, failed: 0, cancelled: 0 };
  const settle = (key: K, result: ItemResult<O>) => {
    if (!waiting.delete(key)) return;
    if (result.kind === "done") counts.done += 1;
    else if (result.kind === "cancelled") counts.cancelled += 1;
    else counts.failed += 1;
    run.onResult(key, result);
  };
  const handle = (report: Report<O>) => {
    const key = run.keyOfReport(report);
    if (!report.started) settle(key, resultOf(report));
    else if (waiting.has(key)) run.onStarted?.(key, report.progress);
  };
  const unlisten = run.subscribe(handle);
  try {
    const answer = await run.send([...run.requests]);
    for (const report of answer) handle(report);
  } catch (failure) {
    const text = errorText(failure);
    counts.commandError = text;
    for (const key of [...waiting]) settle(key, { kind: "error", error: text, command: true });
  } finally {
    unlisten();
  }
  return counts;
}

// `values` adds to the count for texts that name more ("… ({skipped} skipped)").
// `description`: a second line under the title (a failure's own text); `text`: a title shown as
// it is in place of the key's (a failed command's own words), with no failure line under it.
export type ClosingToast = {
  kind: "info" | "warning" | "error" | "success";
  key: string;
  text?: string;
  count: number;
  values?: Record<string, string | number>;
  description?: string;
};

// The one toast that closes a run: a cancel outweighs failures, failures outweigh success.
export function closingToast(counts: BatchCounts, failedKey: string, doneKey: string): ClosingToast {
  if (counts.cancelled > 0) {
    return counts.done > 0
      ? { kind: "info", key: "batch.toast.cancelledPartial", count: counts.done }
      : { kind: "info", key: "batch.toast.cancelled", count: 0 };
  }
  if (counts.failed > 0) return { kind: "error", key: failedKey, count: counts.failed };
  return { kind: "success", key: doneKey, count: counts.done };
}
