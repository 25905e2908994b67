// Face detection of the listed images: new items are detected as they arrive, progress events
// fill items in by path, and only the newest detection's answer is applied.
import { useCallback, useEffect, useRef } from "react";
import { cancelFaceDetect, faceDetectBatch, onFaceDetectProgress } from "../../commands";
import type { AnswerOf } from "../../commands/types";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { notify } from "../../shell/toast";
import type { FaceMosaicModel } from "./tool";
import type { Detection, MosaicItem } from "./state";

const detected = (item: MosaicItem, detection: Detection): MosaicItem => ({ ...item, detectStatus: "done", detectError: null, detection });

export function useDetection(model: FaceMosaicModel, t: TranslateFn) {
  const { update } = model;
  const latest = useRef(0);
  const asked = useRef(new Set<string>());

  useEffect(
    () =>
      onFaceDetectProgress((report) => {
        if (report.cancelled) return;
        update((list) =>
          list.map((item) =>
            item.path !== report.path
              ? item
              : report.detection
                ? detected(item, report.detection)
                : { ...item, detectStatus: "error", detectError: report.error ?? t("faceMosaic.error.detect") },
          ),
        );
      }),
    [t, update],
  );

  const detect = useCallback(
    async (paths: readonly string[], highRecall: boolean) => {
      if (paths.length === 0) return;
      const number = ++latest.current;
      const wanted = new Set(paths);
      paths.forEach((path) => asked.current.add(path));
      update((list) => list.map((item) => (wanted.has(item.path) ? { ...item, detectStatus: "detecting", detectError: null } : item)));
      let answers: AnswerOf<"face_detect_batch">;
      try {
        answers = await faceDetectBatch([...paths], highRecall);
      } catch (error) {
        notify.error(String(error instanceof Error ? error.message : error));
        update((list) =>
          list.map((item) => (item.detectStatus === "detecting" ? { ...item, detectStatus: item.detection ? "done" : "error" } : item)),
        );
        return;
      }
      if (number !== latest.current) return;
      const byPath = new Map(answers.map((answer) => [answer.path, answer]));
      update((list) =>
        list.map((item) => {
          const answer = byPath.get(item.path);
          if (!answer || !wanted.has(item.path)) return item;
          if (answer.cancelled) return { ...item, detectStatus: item.detection ? "done" : "pending" };
          if (answer.detection) return detected(item, answer.detection);
          return { ...item, detectStatus: "error", detectError: answer.error ?? t("faceMosaic.error.detect") };
        }),
      );
    },
    [t, update],
  );

  // Items that arrived since: detected once each with the current recall.
  const { items } = model;
  const highRecall = model.params.highRecall;
  useEffect(() => {
    const fresh = items.filter((item) => item.path && item.format && !item.unreadable && !asked.current.has(item.path));
    if (fresh.length > 0)
      void detect(
        fresh.map((item) => item.path),
        highRecall,
      );
  }, [items, detect, highRecall]);

  const redetect = useCallback(
    (highRecall: boolean) =>
      void detect(
        model.items.filter((item) => item.path && item.format).map((item) => item.path),
        highRecall,
      ),
    [detect, model.items],
  );
  const forget = useCallback(() => {
    latest.current += 1;
    asked.current.clear();
    void cancelFaceDetect();
  }, []);
  return { redetect, forget, detecting: items.some((item) => item.detectStatus === "detecting") };
}
