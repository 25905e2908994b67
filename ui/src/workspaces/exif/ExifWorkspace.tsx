// The metadata tool: images inspected as they come in, their risks shown, cleaned copies written
// (or the images cleaned in place). Three columns: the list with its filters, the selected
// image's report, the cleaning settings.
import { ShieldCheck } from "lucide-react";
import { onRadioGroupKeyDown, radioTabIndex } from "../../components/radioGroup";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useI18n } from "../../i18n/I18nProvider";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes } from "../../lib/format";
import type { WorkspaceProps } from "../contract";
import { ProgressBar } from "../shared/controls";
import { BatchScreen, screenTexts } from "../shared/batch";
import { ExifInspector } from "./ExifInspector";
import { ExifViewerContext, useCleanedReports, useInspections, useListKeys, type ReportView } from "./hooks";
import { ReportViewer, copy } from "./ReportViewer";
import {
  EXIF_FILTERS,
  filterCounts,
  matchesFilter,
  selectionAfterRemoval,
  steppedSelection,
  summarize,
  type ExifFilter,
  type ExifItem,
  type ExifSummary,
} from "./state";
import { EXIF_VIEW, useExif } from "./tool";

const TEXTS = screenTexts({
  title: "tool.exif.label",
  intakeTitle: "exif.empty.title",
  hint: "exif.empty.description",
  formats: "exif.empty.formats",
  dropFormats: "convert.dropSupports",
  desktopOnly: "exif.desktopOnly",
});
const LAYOUTS = ["sidebar"] as const;

function HeaderSummary({ summary, t }: { summary: ExifSummary; t: TranslateFn }) {
  return (
    <span data-testid="exif-summary">
      {t("exif.header.summary", { total: summary.total, risk: summary.withMetadata })}
      {summary.withGps > 0 && ` · ${t("exif.header.gpsCount", { count: summary.withGps })}`}
    </span>
  );
}

function Footer({ summary, t }: { summary: ExifSummary; t: TranslateFn }) {
  const processed = summary.cleaned + summary.skipped + summary.failed;
  return (
    <footer className="summary-bar" data-testid="summary">
      <ProgressBar percent={summary.taken > 0 ? Math.round((processed / summary.taken) * 100) : 0} className="summary-progress" />
      <span className="summary-sizes" data-testid="exif-footer">
        {t("exif.footer.stats", { cleaned: summary.cleaned, total: summary.taken, skipped: summary.skipped })}
        {summary.removedBytes > 0 && ` · ${t("exif.footer.removed", { size: formatBytes(summary.removedBytes) })}`}
      </span>
    </footer>
  );
}

function FilterChips({
  counts,
  chosen,
  onChoose,
  t,
}: {
  counts: Record<ExifFilter, number>;
  chosen: ExifFilter;
  onChoose: (filter: ExifFilter) => void;
  t: TranslateFn;
}) {
  return (
    <div className="exif-filters" role="radiogroup" data-testid="exif-filters" onKeyDown={(event) => onRadioGroupKeyDown(event)}>
      {EXIF_FILTERS.map((filter, i) => (
        <button
          key={filter}
          type="button"
          role="radio"
          aria-checked={filter === chosen}
          tabIndex={radioTabIndex(i, EXIF_FILTERS.indexOf(chosen), () => true)}
          data-filter={filter}
          className={`exif-filter-chip${filter === chosen ? " is-active" : ""}`}
          onClick={() => onChoose(filter)}
        >
          {t(`exif.filter.${filter}`)}
          <span className="exif-filter-count">{counts[filter]}</span>
        </button>
      ))}
    </div>
  );
}

// The selected item and the report view: the first of newly added items is selected when nothing
// was; choosing an item that is not cleaned shows its original report.
function useSelection(items: readonly ExifItem[]) {
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [view, setView] = useState<ReportView>("original");
  const known = useRef(new Set<string>());
  useEffect(() => {
    const fresh = items.filter((item) => !known.current.has(item.id));
    known.current = new Set(items.map((item) => item.id));
    if (fresh.length > 0) setSelectedId((current) => (current !== null && known.current.has(current) ? current : fresh[0].id));
  }, [items]);
  const itemsRef = useRef(items);
  itemsRef.current = items;
  const select = useCallback((id: string | null) => {
    setSelectedId(id);
    const item = id === null ? undefined : itemsRef.current.find((candidate) => candidate.id === id);
    if (item?.status !== "done") setView("original");
  }, []);
  return { selectedId, select, view, setView };
}

export default function ExifWorkspace({ active }: WorkspaceProps) {
  const { t } = useI18n();
  const model = useExif(t);
  const summary = useMemo(() => summarize(model.items), [model.items]);
  const [filter, setFilter] = useState<ExifFilter>("all");
  const counts = useMemo(() => filterCounts(model.items), [model.items]);
  const shown = useMemo(
    () => (filter === "all" ? model.items : model.items.filter((item) => matchesFilter(item, filter))),
    [model.items, filter],
  );
  const shownIds = useMemo(() => shown.map((item) => item.id), [shown]);
  const { selectedId, select, view, setView } = useSelection(model.items);
  const { remove: removeItem, running } = model;
  const remove = useCallback(
    (id: string) => {
      if (running) return;
      select(selectionAfterRemoval(shownIds, id, selectedId));
      removeItem(id);
    },
    [removeItem, running, select, selectedId, shownIds],
  );
  useListKeys(active, {
    search: () => {
      const box = document.querySelector<HTMLInputElement>('section[data-tool="exif"] [data-testid="exif-search"]');
      box?.focus();
      box?.select();
    },
    step: (step) => select(steppedSelection(shownIds, selectedId !== null && shownIds.includes(selectedId) ? selectedId : null, step)),
    remove: () => {
      if (selectedId !== null) remove(selectedId);
    },
  });
  const inspections = useInspections(model, t);
  const cleaned = useCleanedReports(model.update);
  const { clear: clearList, runWithOutcomes: runClean } = model;
  const clear = useCallback(() => {
    if (running) return;
    inspections.cancel();
    clearList();
    select(null);
  }, [clearList, inspections, running, select]);
  // No clean starts while reports are still coming in; a run that cleaned files shows them.
  const run = useCallback(async () => {
    if (inspections.inspecting) return;
    const outcomes = await runClean();
    if (outcomes.some((outcome) => !outcome.skipped)) setView("cleaned");
  }, [inspections.inspecting, runClean, setView]);
  const menuActions = useCallback(
    (item: ExifItem) => {
      // The report of what the inspector shows for a cleaned item, else of the source.
      const report = item.status === "done" && item.cleanedReport ? item.cleanedReport : item.report;
      return [
        {
          id: "copy-json",
          label: t("exif.action.copyJson"),
          disabled: report === null,
          onSelect: () => void (report && copy(JSON.stringify(report, null, 2), "JSON", t)),
        },
        { id: "remove", label: t("exif.context.remove"), disabled: running, onSelect: () => remove(item.id) },
      ];
    },
    [remove, running, t],
  );
  const selection = useMemo(() => ({ id: selectedId, select }), [selectedId, select]);
  const screenModel = useMemo(
    () => ({ ...model, remove, clear, run, inspecting: inspections.inspecting }),
    [model, remove, clear, run, inspections.inspecting],
  );
  const viewer = useMemo(
    () => ({ view, setView, loadCleaned: cleaned.load, cleanedFailed: cleaned.hasFailed }),
    [view, setView, cleaned.load, cleaned.hasFailed],
  );
  return (
    <ExifViewerContext.Provider value={viewer}>
      <BatchScreen
        toolId="exif"
        icon={ShieldCheck}
        active={active}
        t={t}
        model={screenModel}
        view={EXIF_VIEW}
        texts={TEXTS}
        layouts={LAYOUTS}
        layoutKey="velmora-exif-layout"
        Viewer={ReportViewer}
        shown={shown}
        selection={selection}
        menuActions={menuActions}
        headerMeta={<HeaderSummary summary={summary} t={t} />}
        listTop={<FilterChips counts={counts} chosen={filter} onChoose={setFilter} t={t} />}
        emptyShown={
          <p className="exif-empty-filter" data-testid="exif-empty-filter">
            {t("exif.queue.emptyFilter")}
          </p>
        }
        noSelection={
          <p className="exif-empty exif-select-hint" data-testid="exif-select-hint">
            {t("exif.inspector.selectHint")}
          </p>
        }
        summary={<Footer summary={summary} t={t} />}
        inspector={<ExifInspector model={screenModel} t={t} />}
      />
    </ExifViewerContext.Provider>
  );
}
