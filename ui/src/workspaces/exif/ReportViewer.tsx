// The selected image's metadata: what it carries and which of it is a privacy risk, its GPS
// position, every field by group and the raw EXIF tags; after a clean, the cleaned file's report.
import { ChevronDown, ChevronRight, Copy } from "lucide-react";
import clsx from "clsx";
import { useEffect, useMemo, useState } from "react";
import { SegmentedControl } from "../../components/SegmentedControl";
import { exifInspectImage } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, formatDimensions } from "../../lib/format";
import { notify } from "../../shell/toast";
import { FormatBadge } from "../shared/controls";
import { RiskBadges } from "./RiskBadges";
import { GROUPS, fieldLabelKey, type ExifField, type ExifItem, type ExifReport, type GroupKey } from "./state";

const COPIED_MS = 1500;

export async function copy(text: string, label: string, t: TranslateFn) {
  try {
    await navigator.clipboard.writeText(text);
    notify.success(t("exif.toast.copied", { label }), { duration: COPIED_MS });
  } catch {
    notify.error(t("exif.toast.copyFailed"));
  }
}

// The cleaned file's report, fetched once per output.
function useCleanedReport(item: ExifItem, wanted: boolean) {
  const [state, setState] = useState<{ key: string; report: ExifReport | null; loading: boolean } | null>(null);
  const key = item.outputSrc ?? "";
  useEffect(() => {
    if (!wanted || !item.outputPath || state?.key === key) return;
    let live = true;
    setState({ key, report: null, loading: true });
    exifInspectImage(item.outputPath)
      .then((report) => live && setState({ key, report: report as unknown as ExifReport, loading: false }))
      .catch(() => live && setState({ key, report: null, loading: false }));
    return () => { live = false; };
  }, [wanted, item.outputPath, key, state?.key]);
  return state?.key === key ? state : { key, report: null, loading: wanted };
}

function Field({ field, t }: { field: ExifField; t: TranslateFn }) {
  const labelKey = fieldLabelKey(field);
  const label = labelKey ? t(labelKey) : field.rawName;
  return (
    <div className={clsx("exif-field", field.sensitive && "is-sensitive")} data-key={field.key}>
      <span className="exif-field-label" title={field.rawName}>{label}</span>
      {field.multiline ? (
        <div className="exif-field-multiline">
          <pre className="exif-field-value">{field.value}</pre>
          <button type="button" className="button is-small" onClick={() => void copy(field.value, label, t)}>
            <Copy size={12} />{t("exif.action.copyValue")}
          </button>
        </div>
      ) : <span className="exif-field-value">{field.value}</span>}
    </div>
  );
}

function matches(field: ExifField, query: string, t: TranslateFn): boolean {
  const labelKey = fieldLabelKey(field);
  return [labelKey ? t(labelKey) : "", field.rawName, field.value].some((s) => s.toLowerCase().includes(query));
}

function Group({ id, title, count, open, onToggle, children, warn }: {
  id: string; title: string; count: number; open: boolean; onToggle: () => void; children: React.ReactNode; warn?: boolean;
}) {
  return (
    <section className={clsx("exif-group", warn && "is-warning")} data-group={id}>
      <button type="button" className="exif-group-title" onClick={onToggle} aria-expanded={open}>
        {open ? <ChevronDown size={14} /> : <ChevronRight size={14} />}{title}<span className="exif-group-count">{count}</span>
      </button>
      {open && <div className="exif-group-body">{children}</div>}
    </section>
  );
}

function ReportBody({ report, t }: { report: ExifReport; t: TranslateFn }) {
  const [query, setQuery] = useState("");
  const [collapsed, setCollapsed] = useState<Record<string, boolean>>({ xmpIptc: true, rawTags: true });
  const q = query.trim().toLowerCase();
  const groups = useMemo(() => GROUPS.map((key) => ({
    key, fields: report.groups[key].filter((f) => q === "" || matches(f, q, t)),
  })).filter((g) => g.fields.length > 0), [report, q, t]);
  const raw = report.rawTags.filter((tag) => q === "" || [tag.name, tag.tagId, tag.ifd, tag.value].some((s) => s.toLowerCase().includes(q)));
  const open = (key: string) => q !== "" || !collapsed[key];
  const toggle = (key: string) => setCollapsed((c) => ({ ...c, [key]: !open(key) }));
  const coords = report.gps ? `${report.gps.latitude.toFixed(6)}, ${report.gps.longitude.toFixed(6)}` : null;
  return (
    <>
      <div className="exif-search">
        <input type="search" className="text-input" value={query} placeholder={t("exif.inspector.searchPlaceholder")}
          aria-label={t("exif.inspector.searchPlaceholder")} onChange={(e) => setQuery(e.target.value)} data-testid="exif-search" />
        <button type="button" className="button is-small" onClick={() => void copy(JSON.stringify(report, null, 2), "JSON", t)}>
          <Copy size={12} />{t("exif.action.copyJson")}
        </button>
      </div>
      {q !== "" && groups.length === 0 && raw.length === 0 && (
        <p className="exif-empty">{t("exif.inspector.noSearchMatches", { query })}</p>
      )}
      {groups.map(({ key, fields }) => (
        <Group key={key} id={key} title={t(`exif.group.${key as GroupKey}`)} count={fields.length} open={open(key)}
          onToggle={() => toggle(key)} warn={key === "gps"}>
          {key === "gps" && coords && (
            <button type="button" className="button is-small" onClick={() => void copy(coords, coords, t)} data-action="copy-coords">
              <Copy size={12} />{t("exif.action.copyCoords")}
            </button>
          )}
          {fields.map((field) => <Field key={field.key} field={field} t={t} />)}
        </Group>
      ))}
      {raw.length > 0 && (
        <Group id="rawTags" title={t("exif.group.rawTags")} count={raw.length} open={open("rawTags")} onToggle={() => toggle("rawTags")}>
          <table className="exif-raw">
            <tbody>
              {raw.map((tag, i) => (
                <tr key={i}><td>{tag.ifd}</td><td className="is-mono">{tag.tagId}</td><td>{tag.name}</td><td>{tag.value}</td></tr>
              ))}
            </tbody>
          </table>
        </Group>
      )}
    </>
  );
}

export function ReportViewer({ item, t }: { item: ExifItem; t: TranslateFn }) {
  const canCompare = item.status === "done" && item.outcome !== null;
  const [view, setView] = useState<"original" | "cleaned">("cleaned");
  const cleanedView = canCompare && view === "cleaned";
  const cleaned = useCleanedReport(item, cleanedView);
  const report = cleanedView ? cleaned.report : item.report;

  let body: React.ReactNode;
  if ((cleanedView && cleaned.loading) || (!report && item.status === "inspecting")) {
    body = <p className="exif-empty" data-testid="exif-inspecting">{t("exif.status.inspecting")}</p>;
  }
  else if (!report) body = <p className="exif-empty" data-testid="exif-error">{item.error ?? t("exif.inspector.noData")}</p>;
  else body = <ReportBody key={cleanedView ? "cleaned" : "original"} report={report} t={t} />;

  return (
    <div className="exif-viewer" data-testid="exif-viewer" data-view={cleanedView ? "cleaned" : "original"}>
      <header className="exif-viewer-head">
        <img className="exif-viewer-preview" src={cleanedView ? item.outputSrc ?? item.src : item.src} alt="" />
        <div className="exif-viewer-facts">
          <div className="exif-viewer-name" title={item.path}>{item.name} <FormatBadge format={item.format} />
            {report?.isAnimated && <span className="badge">ANIM</span>}</div>
          <div className="exif-viewer-meta is-mono">
            {report && report.width > 0 && `${formatDimensions(report.width, report.height)} · `}
            {formatBytes(report?.sizeBytes ?? item.sizeBytes)}
            {report && report.metadataBytes > 0 && ` · ${t("exif.inspector.metadataSize", { size: formatBytes(report.metadataBytes) })}`}
          </div>
          {report?.cameraSummary && <div className="exif-viewer-camera">{report.cameraSummary}</div>}
          {report && (report.riskFlags.length > 0
            ? <RiskBadges flags={report.riskFlags} t={t} />
            : <span className="exif-no-risk" data-testid="no-risk">{t("exif.inspector.noRisk")}</span>)}
          {report?.hasIccProfile && <div className="exif-viewer-icc">ICC: {report.iccProfileName ?? "Embedded"}</div>}
        </div>
        {canCompare && (
          <SegmentedControl size="small" value={view} onChange={setView} ariaLabel={t("exif.inspector.viewCleaned")}
            options={[{ value: "original", label: t("exif.inspector.viewOriginal") }, { value: "cleaned", label: t("exif.inspector.viewCleaned") }]} />
        )}
      </header>
      {cleanedView && item.outcome && (
        <p className="exif-banner" data-testid="cleaned-banner">
          {t(item.outcome.lossless ? "exif.inspector.cleanedLosslessBanner" : "exif.inspector.cleanedReencodedBanner")}{" "}
          {formatBytes(item.outcome.bytesIn)} → {formatBytes(item.outcome.bytesOut)}
          {item.outcome.metadataRemovedBytes > 0 && ` (−${formatBytes(item.outcome.metadataRemovedBytes)})`}
        </p>
      )}
      <div className="exif-viewer-body">{body}</div>
    </div>
  );
}
