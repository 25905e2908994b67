// The automatic mode's state: its own list and settings on the shared batch machinery, the
// subject detection runs (the newest run alone is heard), the user's crop boxes, and the run.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import {
  cancelDetectSubjects,
  desktop,
  detectSubjectsBatch,
  errorText,
  MODEL_REQUIRED_PREFIX,
  onSubjectDetectProgress,
} from "../../../commands";
import type { DetectionItem } from "../../../commands/types";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { BIREFNET_MODEL_ID } from "../../../models/ids";
import { notify } from "../../../shell/toast";
import { useBatchWorkspace } from "../../shared/batch";
import { isRunnable } from "../../shared/items";
import { useLatestRequest } from "../../shared/useLatestRequest";
import type { Detection, Rect } from "./planner";
import { AUTO_TOOL, type AutoItem } from "./tool";

export const BIREFNET_ID = BIREFNET_MODEL_ID;

export interface AutoOptions {
  modelAvailable: () => Promise<boolean>; // a detector is there: the model installed (no system detector here)
  requestModel: () => void;
}

export function useAutoCrop(t: TranslateFn, options: AutoOptions) {
  const base = useBatchWorkspace(AUTO_TOOL, t);
  const { update } = base;
  const [detecting, setDetecting] = useState<{ done: number; total: number } | null>(null);
  const latest = useLatestRequest();
  // Paths the newest run has not answered yet: a newer run is the only one heard, so it takes them on.
  const unanswered = useRef(new Set<string>());
  const optionsRef = useRef(options);
  optionsRef.current = options;

  const detect = useCallback(
    async (targets: readonly AutoItem[]) => {
      if (!desktop) return;
      const fresh = targets.filter(isRunnable).map((item) => item.path);
      if (fresh.length === 0) return;
      const paths = [...new Set([...unanswered.current, ...fresh])];
      unanswered.current = new Set(paths);
      const run = latest.begin();
      const wanted = new Set(paths);
      setDetecting({ done: 0, total: paths.length });
      update((list) => list.map((item) => (wanted.has(item.path) ? { ...item, detectStatus: "detecting" } : item)));
      const handled = new Set<string>();
      let modelNoted = false;
      const handle = (report: Pick<DetectionItem<Detection>, "path" | "detection" | "error" | "cancelled">) => {
        if (!latest.isLatest(run) || !wanted.has(report.path) || handled.has(report.path)) return;
        handled.add(report.path);
        unanswered.current.delete(report.path);
        setDetecting({ done: handled.size, total: paths.length });
        let change: Partial<AutoItem>;
        if (report.cancelled) change = { detectStatus: "idle" };
        else if (report.detection) change = { detectStatus: "ready", detection: report.detection, detectError: null };
        else if (report.error?.startsWith(MODEL_REQUIRED_PREFIX)) {
          if (!modelNoted) {
            modelNoted = true;
            notify.error(t("crop.auto.toast.modelNeeded"));
            optionsRef.current.requestModel();
          }
          change = { detectStatus: "error", detectError: t("crop.auto.engine.modelMissing") };
        } else change = { detectStatus: "error", detectError: report.error || t("crop.error.failed") };
        update((list) => list.map((item) => (item.path === report.path ? { ...item, ...change } : item)));
      };
      // Events name no batch: a "cancelled" one may be an older batch's, stopped by this one, about a path
      // this run took over. This run's own cancellations come in its answer.
      const unlisten = onSubjectDetectProgress((report) => {
        if (!report.cancelled) handle(report);
      });
      try {
        const answer = await detectSubjectsBatch(paths, "auto");
        for (const report of answer) handle(report);
      } catch (failure) {
        const text = errorText(failure);
        for (const path of paths) handle({ path, detection: null, error: text, cancelled: false });
      } finally {
        unlisten();
        if (latest.isLatest(run)) setDetecting(null);
      }
    },
    [latest, t, update],
  );

  // New runnable items are detected as they arrive.
  useEffect(() => {
    const fresh = base.items.filter((item) => item.detectStatus === "idle" && isRunnable(item));
    if (fresh.length > 0 && desktop) void detect(fresh);
  }, [base.items, detect]);

  const redetect = useCallback(() => {
    if (base.running || base.loading) return;
    void detect(base.items.filter(isRunnable));
  }, [base.items, base.loading, base.running, detect]);

  // The user's box: the item goes back to pending without its output picture, keeping its path.
  const setCustomRect = useCallback(
    (id: string, rect: Rect | null) =>
      base.edit((list) =>
        list.map((item) =>
          item.id !== id
            ? item
            : {
                ...item,
                customRect: rect,
                status: item.format ? "pending" : item.status,
                outputSrc: null,
                bytesOut: null,
                elapsedMs: null,
                warnings: [],
                error: null,
              },
        ),
      ),
    [base],
  );

  const clear = useCallback(() => {
    if (base.running) return;
    latest.drop();
    unanswered.current = new Set();
    void cancelDetectSubjects().catch(() => undefined);
    setDetecting(null);
    base.clear();
  }, [base, latest]);

  const run = useCallback(async () => {
    if (base.running || !desktop) return;
    if (!(await optionsRef.current.modelAvailable())) {
      notify.error(t("crop.auto.toast.modelNeeded"));
      optionsRef.current.requestModel();
      return;
    }
    await base.run();
  }, [base, t]);

  return useMemo(
    () => ({ ...base, run, clear, detecting, redetect, setCustomRect }),
    [base, run, clear, detecting, redetect, setCustomRect],
  );
}

export type AutoModel = ReturnType<typeof useAutoCrop>;
