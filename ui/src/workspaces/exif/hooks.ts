// The metadata screen's background work and keys: every added file is inspected, a cleaned
// file's report is fetched when its view is shown, and the list answers the arrows and Delete.
import { createContext, useCallback, useEffect, useRef, useState } from "react";
import { cancelExifInspect, errorText, exifInspectImage, exifInspectImages, onExifInspectProgress } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { notify } from "../../shell/toast";
import { applyInspect, inspectTarget, type ExifItem, type ExifReport, type InspectBatch, type InspectEntry } from "./state";
import { isTextField, useShortcut } from "../shared/hooks";
import type { ExifModel } from "./tool";

export type ReportView = "original" | "cleaned";

/** What the report viewer takes from its screen: the chosen view and the cleaned report's loader. */
export interface ViewerContext {
  view: ReportView;
  setView: (view: ReportView) => void;
  loadCleaned: (item: ExifItem) => void;
  cleanedFailed: (item: ExifItem) => boolean; // the cleaned file of this run could not be inspected
}

export const ExifViewerContext = createContext<ViewerContext>({
  view: "original",
  setView: () => {},
  loadCleaned: () => {},
  cleanedFailed: () => false,
});

// While shown: Ctrl/Cmd+F goes to the inspector's search; outside text fields the arrows walk the
// list and Delete or Backspace takes the selected item off it.
export function useListKeys(active: boolean, keys: { search: () => void; step: (step: 1 | -1) => void; remove: () => void }) {
  useShortcut(active, (event) => {
    const command = event.metaKey || event.ctrlKey;
    if (command && !event.altKey && !event.shiftKey && event.key.toLowerCase() === "f") {
      event.preventDefault();
      keys.search();
      return;
    }
    if (command || event.altKey || isTextField(event.target)) return;
    if ((event.key === "ArrowDown" || event.key === "ArrowUp") && !event.defaultPrevented) {
      event.preventDefault();
      keys.step(event.key === "ArrowDown" ? 1 : -1);
    } else if (event.key === "Delete" || event.key === "Backspace") {
      event.preventDefault();
      keys.remove();
    }
  });
}

// Every item that comes in "inspecting" is sent to one inspect batch; its answers land on the
// item it was sent for as they arrive (events) and once more with the whole answer. Clearing the
// list cancels the batches; their late answers find no item of theirs (see `inspectTarget`).
export function useInspections(model: ExifModel, t: TranslateFn) {
  const sent = useRef(new Set<string>());
  const batches = useRef<InspectBatch[]>([]);
  const [pending, setPending] = useState(0);
  const { items, update } = model;
  const land = useCallback(
    (entries: readonly InspectEntry[], from?: InspectBatch) => {
      // The batches under way when the answer came, not when the update runs.
      const open = batches.current;
      update((list) => {
        const listed = new Set(list.map((item) => item.id));
        const byId = new Map<string, InspectEntry>();
        for (const entry of entries) {
          if (!entry || typeof entry.path !== "string") continue;
          const id = inspectTarget(open, entry.path, listed, from);
          if (id !== null) byId.set(id, entry);
        }
        if (byId.size === 0) return list as ExifItem[];
        return list.map((item) => {
          const entry = item.status === "inspecting" ? byId.get(item.id) : undefined;
          return entry ? applyInspect(item, entry, t("exif.error.inspectItem")) : item;
        });
      });
    },
    [t, update],
  );

  useEffect(() => onExifInspectProgress((entry) => land([entry])), [land]);

  useEffect(() => {
    const fresh = items.filter((item) => item.status === "inspecting" && !sent.current.has(item.id));
    if (fresh.length === 0) return;
    for (const item of fresh) sent.current.add(item.id);
    const batch: InspectBatch = new Map(fresh.map((item) => [item.path, item.id]));
    batches.current = [...batches.current, batch];
    setPending((count) => count + 1);
    exifInspectImages(fresh.map((item) => item.path))
      .then((answer) => land(answer, batch))
      .catch((error: unknown) => {
        notify.error(t("exif.error.inspectFailed"), { description: errorText(error) });
        update((list) =>
          list.map((item) =>
            batch.get(item.path) === item.id && item.status === "inspecting"
              ? { ...item, status: "error", error: errorText(error) || t("exif.error.inspectFailed") }
              : item,
          ),
        );
      })
      .finally(() => {
        batches.current = batches.current.filter((other) => other !== batch);
        setPending((count) => count - 1);
      });
  }, [items, land, t, update]);

  const cancel = useCallback(() => {
    sent.current.clear();
    void cancelExifInspect().catch(() => undefined);
  }, []);
  return { inspecting: pending > 0, cancel };
}

// The cleaned file's report, asked for once per item and written file: the output address
// changes with every run, so a file written again is inspected again.
export function useCleanedReports(update: ExifModel["update"]) {
  const asked = useRef(new Set<string>());
  const failed = useRef(new Set<string>());
  const keyOf = (item: ExifItem) => `${item.id}\n${item.outputSrc ?? item.outputPath ?? ""}`;
  const load = useCallback(
    (item: ExifItem) => {
      const path = item.outputPath;
      if (item.status !== "done" || !path || item.cleanedReport || item.cleanedReportLoading) return;
      const key = keyOf(item);
      if (asked.current.has(key)) return;
      asked.current.add(key);
      const same = (other: ExifItem) => other.id === item.id && other.outputPath === path;
      const settle = (report: ExifReport | null) => {
        if (!report) failed.current.add(key);
        update((list) => list.map((other) => (same(other) ? { ...other, cleanedReport: report, cleanedReportLoading: false } : other)));
      };
      update((list) => list.map((other) => (same(other) ? { ...other, cleanedReportLoading: true } : other)));
      exifInspectImage(path).then(
        (report) => settle(report),
        () => settle(null),
      );
    },
    [update],
  );
  const hasFailed = useCallback((item: ExifItem) => failed.current.has(keyOf(item)), []);
  return { load, hasFailed };
}
