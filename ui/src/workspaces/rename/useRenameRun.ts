// Executing the previewed plan and undoing the newest batch, with their toasts and the list's
// new paths.
import { useCallback, useState, type MutableRefObject } from "react";
import { desktop, errorText, renameExecute, renameUndo } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { notify } from "../../shell/toast";
import { movedTo, type RenameItem } from "./items";
import type { ConflictPolicy, PreviewSummary, RenameMode, RenamePreview } from "./preview";

export interface RunInputs {
  t: TranslateFn;
  items: readonly RenameItem[];
  previews: readonly RenamePreview[];
  summary: PreviewSummary;
  mode: RenameMode;
  outputDir: string | null;
  policy: ConflictPolicy;
  setItems: (change: (list: RenameItem[]) => RenameItem[]) => void;
  refresh: () => void;
  live: MutableRefObject<{ running: boolean }>;
}

// Whether the plan may be sent: the text of the first reason it may not, or null.
export function blockedReason(summary: PreviewSummary, policy: ConflictPolicy, mode: RenameMode, outputDir: string | null) {
  if (mode === "copy" && !outputDir) return "compress.panel.noFolder";
  const patternErrors = Object.keys(summary.ruleErrors).length > 0;
  if (summary.errors > 0 || patternErrors || (policy === "abort" && summary.conflicts > 0)) return "rename.toast.fixIssuesFirst";
  return null;
}

export function useRenameRun({ t, items, previews, summary, mode, outputDir, policy, setItems, refresh, live }: RunInputs) {
  const [running, setRunning] = useState(false);
  const [undoing, setUndoing] = useState(false);
  const [undoCount, setUndoCount] = useState(0);

  const run = useCallback(async () => {
    if (!desktop || live.current.running) return;
    const blocked = blockedReason(summary, policy, mode, outputDir);
    if (blocked) {
      notify.error(t(blocked));
      return;
    }
    const entries = items.flatMap((item, i) => {
      const p = previews[i];
      return item.checked && item.path && p.changed && p.status !== "error" && p.status !== "conflict"
        ? [{ source: item.path, target: p.targetPath }]
        : [];
    });
    if (entries.length === 0) return;
    live.current.running = true;
    setRunning(true);
    try {
      const answer = await renameExecute({ mode, entries, conflictPolicy: policy });
      setUndoCount(answer.undoCount);
      const applied = new Map(answer.applied.map((p) => [p.source, p.target]));
      const failed = new Map(answer.failed.map((f) => [f.source, f.error]));
      const skipped = new Set(answer.skipped.map((s) => s.source));
      setItems((list) =>
        list.map((item) => {
          const target = applied.get(item.path);
          if (target !== undefined) {
            const moved = mode === "inplace" ? movedTo(item, target) : item;
            return { ...moved, manualName: null, lastStatus: "done", lastError: null };
          }
          if (failed.has(item.path)) return { ...item, lastStatus: "error", lastError: failed.get(item.path)! };
          if (skipped.has(item.path)) return { ...item, lastStatus: "skipped", lastError: null };
          return item;
        }),
      );
      refresh();
      const done = answer.applied.length;
      const failures = answer.failed.length;
      if (failures > 0 && done > 0) notify.warning(t("rename.toast.partial", { done, failed: failures }));
      else if (failures > 0) notify.error(t("rename.toast.failed", { count: failures }), { description: answer.failed[0].error });
      else if (done > 0) notify.success(t(mode === "copy" ? "rename.toast.copied" : "rename.toast.done", { count: done }));
    } catch (error) {
      notify.error(t("rename.toast.failed", { count: entries.length }), { description: errorText(error) });
    } finally {
      live.current.running = false;
      setRunning(false);
    }
  }, [items, live, mode, outputDir, policy, previews, refresh, setItems, summary, t]);

  const undo = useCallback(async () => {
    if (undoCount <= 0 || live.current.running || undoing) return;
    setUndoing(true);
    try {
      const answer = await renameUndo();
      setUndoCount(answer.remainingUndoCount);
      if (answer.mode === "inplace") {
        const back = new Map(answer.restored.map((p) => [p.source, p.target]));
        setItems((list) =>
          list.map((item) => {
            const target = back.get(item.path);
            return target === undefined ? item : { ...movedTo(item, target), lastStatus: null, lastError: null };
          }),
        );
      }
      refresh();
      const restored = answer.restored.length;
      if (answer.failed.length > 0) notify.warning(t("rename.toast.undoPartial", { restored, failed: answer.failed.length }));
      else notify.success(t(answer.mode === "copy" ? "rename.toast.undoCopied" : "rename.toast.undone", { count: restored }));
    } catch (error) {
      notify.error(t("rename.toast.undoFailed"), { description: errorText(error) });
    } finally {
      setUndoing(false);
    }
  }, [live, refresh, setItems, t, undoCount, undoing]);

  return { running, undoing, undoCount, run, undo };
}
