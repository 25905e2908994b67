// The metadata tool: images inspected as they come in, their risks shown, cleaned copies written
// (or the images cleaned in place).
import { ShieldCheck } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { cancelExifInspect, errorText, exifInspectImages, onExifInspectProgress } from "../../commands";
import { useI18n } from "../../i18n/I18nProvider";
import { notify } from "../../shell/toast";
import { formatBytes } from "../../lib/format";
import type { WorkspaceProps } from "../contract";
import { ProgressBar } from "../shared/controls";
import { BatchScreen, type ScreenTexts } from "../shared/batch";
import { ExifInspector } from "./ExifInspector";
import { ReportViewer, copy } from "./ReportViewer";
import {
  EXIF_FILTERS, applyInspect, filterCounts, matchesFilter, selectionAfterRemoval, steppedSelection, summarize, type ExifFilter, type ExifItem, type ExifSummary, type InspectEntry } from "./state";
import { EXIF_VIEW, useExif, type ExifModel } from "./tool";
import type { TranslateFn } from "../../i18n/I18nProvider";

const TEXTS: ScreenTexts = {
  title: "tool.exif.label",
  hint: "exif.empty.description",
  count: "compress.count",
  add: "compress.add",
  addFolder: "compress.addFolder",
  clearList: "compress.clearList",
  pickFiles: "compress.picker.files",
  pickFolder: "compress.picker.folder",
  formats: "exif.empty.formats",
  desktopOnly: "exif.desktopOnly",
  layouts: { compare: "compress.layout.compare" },
};
const LAYOUTS = ["compare"] as const;

function Footer({ summary, t }: { summary: ExifSummary; t: TranslateFn }) {
  const processed = summary.cleaned + summary.skipped + summary.failed;
  return (
    <footer className="summary-bar" data-testid="summary">
      <ProgressBar percent={summary.total > 0 ? Math.round((processed / summary.total) * 100) : 0} className="summary-progress" />
      <span className="summary-count">{t("exif.header.summary", { total: summary.total, risk: summary.withMetadata })}
        {summary.withGps > 0 && ` · ${t("exif.header.gpsCount", { count: summary.withGps })}`}</span>
      <span className="summary-sizes" data-testid="exif-footer">
        {t("exif.footer.stats", { cleaned: summary.cleaned, total: summary.total, skipped: summary.skipped })}
        {summary.removedBytes > 0 && ` · ${t("exif.footer.removed", { size: formatBytes(summary.removedBytes) })}`}
      </span>
    </footer>
  );
}

function FilterChips({ counts, chosen, onChoose, t }: {
  counts: Record<ExifFilter, number>; chosen: ExifFilter; onChoose: (filter: ExifFilter) => void; t: TranslateFn;
}) {
  return (
    <div className="exif-filters" role="radiogroup" data-testid="exif-filters">
      {EXIF_FILTERS.map((filter) => (
        <button key={filter} type="button" role="radio" aria-checked={filter === chosen} data-filter={filter}
          className={`exif-filter-chip${filter === chosen ? " is-active" : ""}`} onClick={() => onChoose(filter)}>
          {t(`exif.filter.${filter}`)}<span className="exif-filter-count">{counts[filter]}</span>
        </button>
      ))}
    </div>
  );
}

const inTextField = (target: EventTarget | null): boolean =>
  target instanceof HTMLElement && (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName));

// While shown: Ctrl/Cmd+F goes to the inspector's search; outside text fields the arrows walk the
// list and Delete or Backspace takes the selected item off it.
function useListKeys(active: boolean, keys: { search: () => void; step: (step: 1 | -1) => void; remove: () => void }) {
  const latest = useRef(keys);
  latest.current = keys;
  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      const command = event.metaKey || event.ctrlKey;
      if (command && !event.altKey && !event.shiftKey && event.key.toLowerCase() === "f") {
        event.preventDefault();
        latest.current.search();
        return;
      }
      if (command || event.altKey || inTextField(event.target)) return;
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        event.preventDefault();
        latest.current.step(event.key === "ArrowDown" ? 1 : -1);
      } else if (event.key === "Delete" || event.key === "Backspace") {
        event.preventDefault();
        latest.current.remove();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [active]);
}

// Every item that comes in "inspecting" is sent to one inspect batch; its answers land by path as
// they arrive (events) and once more with the whole answer. Clearing the list cancels the batch.
function useInspections(model: ExifModel, t: TranslateFn) {
  const sent = useRef(new Set<string>());
  const [pending, setPending] = useState(0);
  const { items, update } = model;
  const land = useCallback((entries: InspectEntry[]) => {
    const byPath = new Map(entries.filter((entry) => entry && typeof entry.path === "string").map((entry) => [entry.path, entry]));
    if (byPath.size === 0) return;
    update((list) => list.map((item) => {
      const entry = item.status === "inspecting" ? byPath.get(item.path) : undefined;
      return entry ? applyInspect(item, entry, t("exif.error.inspectItem")) : item;
    }));
  }, [t, update]);

  useEffect(() => onExifInspectProgress((entry) => land([entry as unknown as InspectEntry])), [land]);

  useEffect(() => {
    const fresh = items.filter((item) => item.status === "inspecting" && !sent.current.has(item.id));
    if (fresh.length === 0) return;
    for (const item of fresh) sent.current.add(item.id);
    setPending((count) => count + 1);
    exifInspectImages(fresh.map((item) => item.path))
      .then((answer) => land(answer as unknown as InspectEntry[]))
      .catch((error: unknown) => {
        notify.error(t("exif.error.inspectFailed"), { description: errorText(error) });
        const failed = new Set(fresh.map((item) => item.id));
        update((list) => list.map((item) => (failed.has(item.id) && item.status === "inspecting"
          ? { ...item, status: "error", error: errorText(error) || t("exif.error.inspectFailed") } : item)));
      })
      .finally(() => setPending((count) => count - 1));
  }, [items, land, t, update]);

  const cancel = useCallback(() => {
    sent.current.clear();
    void cancelExifInspect().catch(() => undefined);
  }, []);
  return { inspecting: pending > 0, cancel };
}

export default function ExifWorkspace({ active }: WorkspaceProps) {
  const { t } = useI18n();
  const model = useExif(t);
  const summary = useMemo(() => summarize(model.items), [model.items]);
  const [filter, setFilter] = useState<ExifFilter>("all");
  const counts = useMemo(() => filterCounts(model.items), [model.items]);
  const shown = useMemo(() => (filter === "all" ? model.items : model.items.filter((item) => matchesFilter(item, filter))),
    [model.items, filter]);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const shownIds = useMemo(() => shown.map((item) => item.id), [shown]);
  // The layout shows the first item when the selection is not among the shown ones.
  const effective = selectedId !== null && shownIds.includes(selectedId) ? selectedId : shownIds[0] ?? null;
  const { remove: removeItem, running } = model;
  const remove = useCallback((id: string) => {
    if (running) return;
    setSelectedId(selectionAfterRemoval(shownIds, id, effective));
    removeItem(id);
  }, [effective, removeItem, running, shownIds]);
  useListKeys(active, {
    search: () => {
      const box = document.querySelector<HTMLInputElement>('section[data-tool="exif"] [data-testid="exif-search"]');
      box?.focus();
      box?.select();
    },
    step: (step) => setSelectedId(steppedSelection(shownIds, selectedId !== null && shownIds.includes(selectedId) ? selectedId : null, step)),
    remove: () => {
      if (effective !== null) remove(effective);
    },
  });
  const inspections = useInspections(model, t);
  const { clear: clearList, run: runClean } = model;
  const clear = useCallback(() => {
    if (running) return;
    inspections.cancel();
    clearList();
    setSelectedId(null);
  }, [clearList, inspections, running]);
  // No clean starts while reports are still coming in.
  const run = useCallback(async () => {
    if (!inspections.inspecting) await runClean();
  }, [inspections.inspecting, runClean]);
  const menuActions = useCallback((item: ExifItem) => {
    // The report of what the inspector shows for a cleaned item, else of the source.
    const report = item.status === "done" && item.cleanedReport ? item.cleanedReport : item.report;
    return [
      { id: "copy-json", label: t("exif.action.copyJson"), disabled: report === null,
        onSelect: () => void (report && copy(JSON.stringify(report, null, 2), "JSON", t)) },
      { id: "remove", label: t("exif.context.remove"), disabled: running, onSelect: () => remove(item.id) },
    ];
  }, [remove, running, t]);
  const selection = useMemo(() => ({ id: selectedId, select: setSelectedId }), [selectedId]);
  const screenModel = useMemo(() => ({ ...model, remove, clear, run, busy: model.busy, inspecting: inspections.inspecting }),
    [model, remove, clear, run, inspections.inspecting]);
  return (
    <BatchScreen toolId="exif" icon={ShieldCheck} active={active} t={t} model={screenModel} view={EXIF_VIEW} texts={TEXTS}
      layouts={LAYOUTS} layoutKey="velmora-exif-layout" Viewer={ReportViewer} shown={shown} selection={selection} menuActions={menuActions}
      listTop={<FilterChips counts={counts} chosen={filter} onChoose={setFilter} t={t} />}
      emptyShown={<p className="exif-empty-filter" data-testid="exif-empty-filter">{t("exif.queue.emptyFilter")}</p>}
      summary={<Footer summary={summary} t={t} />} inspector={<ExifInspector model={screenModel} t={t} />} />
  );
}
