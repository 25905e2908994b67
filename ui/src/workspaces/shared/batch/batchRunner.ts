// The run of a batch workspace: the items a press takes, the checks before sending, the
// requests, each item's first report and the closing toast; and cancel.
import { useCallback, type Dispatch, type SetStateAction } from "react";
import { desktop } from "../../../commands";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { isDamagedFile } from "../../../lib/problems";
import { notify } from "../../../shell/toast";
import { closingToast, runBatch, type ItemProgress } from "../batchRun";
import { defaultCandidates, updateItems, type AnyItem } from "../items";
import { outputProblem } from "../naming";
import type { BatchTool } from "./tool";
import type { Live } from "./useBatchWorkspace";

interface Failure {
  name: string;
  reason: string;
}

/** The closing toast's second line when items failed: the first of them, with its reason, and how many more. */
export function failureSummary(failures: readonly Failure[], t: TranslateFn): string | undefined {
  if (failures.length === 0) return undefined;
  const [first] = failures;
  const more = failures.length - 1;
  // Broken data is called damaged in plain words before the reader's own.
  const reason = isDamagedFile(first.reason) ? `${t("problem.damaged")}: ${first.reason}` : first.reason;
  return `${first.name} — ${reason}${more > 0 ? ` (${t("problem.andMore", { count: more })})` : ""}`;
}

/**
 * The items a press of the run button sends, before the tool sets any aside: what a run button
 * counts. A file that could not be read at intake is never sent, whatever the tool takes.
 */
export function runCandidates<I extends AnyItem, P extends object>(
  tool: Pick<BatchTool<I, unknown, unknown, P>, "candidates">,
  items: readonly I[],
  params: P,
): I[] {
  return (tool.candidates ?? defaultCandidates)(items, params).filter((item) => !item.unreadable);
}

type StartHooks<I extends AnyItem> = Pick<BatchTool<I, unknown, unknown, object>, "started" | "phased" | "waiting">;

const startedOf =
  <I extends AnyItem>(tool: StartHooks<I>) =>
  (item: I, progress?: ItemProgress): I =>
    tool.started ? tool.started(item, progress) : ({ ...item, status: "running", error: null } as I);

// The list as a run leaves it when it is sent: the items run (`ids`) running, or in a phased run
// the first of them running and the others waiting.
export function runStarted<I extends AnyItem>(tool: StartHooks<I>, items: readonly I[], ids: readonly string[]): I[] {
  const started = startedOf(tool);
  if (!tool.phased) return updateItems(items, new Set(ids), (item) => started(item));
  const next = updateItems(items, new Set(ids.slice(0, 1)), (item) => started(item));
  return tool.waiting ? updateItems(next, new Set(ids.slice(1)), tool.waiting) : next;
}

/** The run and cancel actions of `useBatchWorkspace`. */
export function useBatchRun<I extends AnyItem, O, R, P extends object>(
  tool: BatchTool<I, O, R, P>,
  t: TranslateFn,
  live: Live<I, P>,
  setItems: Dispatch<SetStateAction<I[]>>,
  setRunning: (on: boolean) => void,
  setCancelling: (on: boolean) => void,
) {
  const { texts } = tool;
  // Answers the outcomes of the run (none when nothing was sent).
  const run = useCallback(async (): Promise<O[]> => {
    const { items: list, output: settings, params: current, running: already } = live.current;
    if (already || !desktop) return [];
    const candidates = runCandidates(tool, list, current);
    if (candidates.length === 0) return [];
    const problem = (tool.problem ?? outputProblem)(settings, current);
    if (problem) {
      notify.error(t(problem === "noFolder" ? texts.noFolder : texts.suffixRequired));
      return [];
    }
    const { run: toRun, aside } = tool.prepare ? tool.prepare(candidates, current, t) : { run: candidates, aside: [] };
    if (aside.length > 0) {
      const byId = new Map(aside.map((item) => [item.id, item]));
      setItems((now) => updateItems(now, new Set(byId.keys()), (item) => byId.get(item.id)!));
    }
    if (toRun.length === 0) {
      if (aside.length > 0 && texts.allAside) notify.info(t(texts.allAside, { count: aside.length }));
      else if (aside.length === 0 && texts.nothingToRun) notify.info(t(texts.nothingToRun));
      return [];
    }
    live.current.running = true;
    setRunning(true);
    const requests = toRun.map((item) => tool.request(item, current, settings));
    const ids = toRun.map((item) => item.id);
    const idOfPath = new Map(toRun.map((item) => [item.path, item.id]));
    const started = startedOf(tool);
    setItems((now) => runStarted(tool, now, ids));
    const idOfKey = (key: string) => (tool.matchBy === "input" ? idOfPath.get(key) : ids[Number(key)]);
    const outcomes: O[] = [];
    const failures: (Failure & { at: number })[] = [];
    const position = new Map(ids.map((id, index) => [id, index]));
    const nameOf = new Map(toRun.map((item) => [item.id, item.name]));
    try {
      const counts = await runBatch({
        requests,
        keys: tool.matchBy === "input" ? toRun.map((item) => item.path) : toRun.map((_, index) => String(index)),
        keyOfReport: (report) => (tool.matchBy === "input" ? report.input : String(report.index)),
        subscribe: tool.subscribe,
        send: tool.send,
        onResult: (key, result) => {
          const id = idOfKey(key);
          if (id === undefined) return;
          if (result.kind === "done") outcomes.push(result.outcome);
          if (result.kind === "error") {
            failures.push({ name: nameOf.get(id) ?? key, reason: result.error || t(texts.itemFailed), at: position.get(id) ?? 0 });
          }
          setItems((now) => updateItems(now, new Set([id]), (item) => tool.applyResult(item, result, t)));
        },
        onStarted: (key, progress) => {
          const id = idOfKey(key);
          if (id !== undefined) setItems((now) => updateItems(now, new Set([id]), (item) => started(item, progress)));
        },
      });
      const toast = tool.closing
        ? tool.closing(counts, aside.length, current, outcomes)
        : closingToast(counts, texts.toastFailed, texts.toastDone);
      // Items finish in any order on several workers: the toast names the first failure in the list.
      failures.sort((a, b) => a.at - b.at);
      const description =
        toast.description ?? (counts.cancelled === 0 && toast.text === undefined ? failureSummary(failures, t) : undefined);
      const title = toast.text ?? t(toast.key, { count: toast.count, ...toast.values });
      notify[toast.kind](title, description === undefined ? undefined : { description });
      return outcomes;
    } finally {
      live.current.running = false;
      setRunning(false);
      setCancelling(false);
    }
  }, [live, setCancelling, setItems, setRunning, t, texts, tool]);

  const cancel = useCallback(() => {
    if (!live.current.running) return;
    setCancelling(true);
    void tool.cancel().catch((error) => console.error(`${tool.cancelCommand} failed`, error));
  }, [live, setCancelling, tool]);

  return { run, cancel };
}
