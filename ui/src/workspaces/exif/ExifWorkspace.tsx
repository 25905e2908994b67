// The metadata tool: images inspected as they come in, their risks shown, cleaned copies written
// (or the images cleaned in place).
import { ShieldCheck } from "lucide-react";
import { useMemo, useState } from "react";
import { useI18n } from "../../i18n/I18nProvider";
import { formatBytes } from "../../lib/format";
import type { WorkspaceProps } from "../contract";
import { ProgressBar } from "../shared/controls";
import { BatchScreen, type ScreenTexts } from "../shared/batch";
import { ExifInspector } from "./ExifInspector";
import { ReportViewer } from "./ReportViewer";
import { EXIF_FILTERS, filterCounts, matchesFilter, summarize, type ExifFilter, type ExifSummary } from "./state";
import { EXIF_VIEW, useExif } from "./tool";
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

export default function ExifWorkspace({ active }: WorkspaceProps) {
  const { t } = useI18n();
  const model = useExif(t);
  const summary = useMemo(() => summarize(model.items), [model.items]);
  const [filter, setFilter] = useState<ExifFilter>("all");
  const counts = useMemo(() => filterCounts(model.items), [model.items]);
  const shown = useMemo(() => (filter === "all" ? model.items : model.items.filter((item) => matchesFilter(item, filter))),
    [model.items, filter]);
  return (
    <BatchScreen toolId="exif" icon={ShieldCheck} active={active} t={t} model={model} view={EXIF_VIEW} texts={TEXTS}
      layouts={LAYOUTS} layoutKey="velmora-exif-layout" Viewer={ReportViewer} shown={shown}
      listTop={<FilterChips counts={counts} chosen={filter} onChoose={setFilter} t={t} />}
      emptyShown={<p className="exif-empty-filter" data-testid="exif-empty-filter">{t("exif.queue.emptyFilter")}</p>}
      summary={<Footer summary={summary} t={t} />} inspector={<ExifInspector model={model} t={t} />} />
  );
}
