// The selected image's metadata: what it carries and which of it is a privacy risk, its GPS
// position, every field by group and the raw EXIF tags; after a clean, the cleaned file's report.
import { Check, ChevronDown, ChevronRight, Copy, X } from "lucide-react";
import clsx from "clsx";
import { useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { SegmentedControl } from "../../components/SegmentedControl";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, formatDimensions } from "../../lib/format";
import { notify } from "../../shell/toast";
import { FormatBadge } from "../shared/controls";
import { ExifViewerContext } from "./hooks";
import { RiskBadges } from "./RiskBadges";
import { GROUPS, fieldLabelKey, type ExifField, type ExifItem, type ExifReport, type GroupKey } from "./state";

const COPIED_TOAST_MS = 1500;
const COPIED_MARK_MS = 1400;

export async function copy(text: string, label: string, t: TranslateFn): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    notify.success(t("exif.toast.copied", { label }), { duration: COPIED_TOAST_MS });
    return true;
  } catch {
    notify.error(t("exif.toast.copyFailed"));
    return false;
  }
}

// A copy button that shows a check mark for a moment after a copy succeeded.
function CopyButton({
  text,
  label,
  t,
  children,
  action,
}: {
  text: string;
  label: string;
  t: TranslateFn;
  children: ReactNode;
  action?: string;
}) {
  const [copied, setCopied] = useState(false);
  const timer = useRef(0);
  useEffect(() => () => window.clearTimeout(timer.current), []);
  const onClick = async () => {
    if (!(await copy(text, label, t))) return;
    setCopied(true);
    window.clearTimeout(timer.current);
    timer.current = window.setTimeout(() => setCopied(false), COPIED_MARK_MS);
  };
  return (
    <button type="button" className="button is-small" onClick={() => void onClick()} data-action={action} data-copied={copied || undefined}>
      {copied ? <Check size={12} /> : <Copy size={12} />}
      {children}
    </button>
  );
}

const labelOf = (field: ExifField, t: TranslateFn): string => {
  const key = fieldLabelKey(field);
  return key ? t(key) : field.rawName;
};

function Field({ field, t }: { field: ExifField; t: TranslateFn }) {
  const label = labelOf(field, t);
  return (
    <div className={clsx("exif-field", field.sensitive && "is-sensitive")} data-key={field.key}>
      <span className="exif-field-label" title={field.rawName}>
        {label}
      </span>
      {field.multiline ? (
        <div className="exif-field-multiline">
          <pre className="exif-field-value">{field.value}</pre>
          <CopyButton text={field.value} label={label} t={t}>
            {t("exif.action.copyValue")}
          </CopyButton>
        </div>
      ) : (
        <span className="exif-field-value">{field.value}</span>
      )}
    </div>
  );
}

function Group({
  id,
  title,
  count,
  open,
  onToggle,
  children,
  warn,
}: {
  id: string;
  title: string;
  count: number;
  open: boolean;
  onToggle: () => void;
  children: ReactNode;
  warn?: boolean;
}) {
  return (
    <section className={clsx("exif-group", warn && "is-warning")} data-group={id}>
      <button type="button" className="exif-group-title" onClick={onToggle} aria-expanded={open}>
        {open ? <ChevronDown size={14} /> : <ChevronRight size={14} />}
        {title}
        <span className="exif-group-count">{count}</span>
      </button>
      {open && <div className="exif-group-body">{children}</div>}
    </section>
  );
}

function ReportBody({ report, t }: { report: ExifReport; t: TranslateFn }) {
  const [query, setQuery] = useState("");
  const [collapsed, setCollapsed] = useState<Record<string, boolean>>({ xmpIptc: true, rawTags: true });
  const q = query.trim().toLowerCase();
  const groups = useMemo(
    () =>
      GROUPS.map((key) => ({
        key,
        fields: (report.groups[key] ?? []).filter(
          (f) => q === "" || [labelOf(f, t), f.rawName, f.value].some((s) => s.toLowerCase().includes(q)),
        ),
      })).filter((g) => g.fields.length > 0),
    [report, q, t],
  );
  const raw = report.rawTags.filter(
    (tag) => q === "" || [tag.name, tag.tagId, tag.ifd, tag.value].some((s) => s.toLowerCase().includes(q)),
  );
  const open = (key: string) => q !== "" || !collapsed[key];
  const toggle = (key: string) => setCollapsed((c) => ({ ...c, [key]: !open(key) }));
  const coords = report.gps ? `${report.gps.latitude.toFixed(6)}, ${report.gps.longitude.toFixed(6)}` : null;
  return (
    <>
      <div className="exif-search">
        <span className="exif-search-box">
          <input
            type="search"
            className="text-input"
            value={query}
            placeholder={t("exif.inspector.searchPlaceholder")}
            aria-label={t("exif.inspector.searchPlaceholder")}
            onChange={(e) => setQuery(e.target.value)}
            data-testid="exif-search"
          />
          {query !== "" && (
            <button
              type="button"
              className="exif-search-clear"
              aria-label={t("exif.inspector.clearSearch")}
              title={t("exif.inspector.clearSearch")}
              onClick={() => setQuery("")}
              data-action="clear-search"
            >
              <X size={12} />
            </button>
          )}
        </span>
        <CopyButton text={JSON.stringify(report, null, 2)} label="JSON" t={t} action="copy-json">
          {t("exif.action.copyJson")}
        </CopyButton>
      </div>
      {q !== "" && groups.length === 0 && raw.length === 0 && (
        <p className="exif-empty">{t("exif.inspector.noSearchMatches", { query: query.trim() })}</p>
      )}
      {groups.map(({ key, fields }) => (
        <Group
          key={key}
          id={key}
          title={t(`exif.group.${key as GroupKey}`)}
          count={fields.length}
          open={open(key)}
          onToggle={() => toggle(key)}
          warn={key === "gps"}
        >
          {key === "gps" && coords && (
            <CopyButton text={coords} label={coords} t={t} action="copy-coords">
              {t("exif.action.copyCoords")}
            </CopyButton>
          )}
          {fields.map((field) => (
            <Field key={field.key} field={field} t={t} />
          ))}
        </Group>
      ))}
      {raw.length > 0 && (
        <Group id="rawTags" title={t("exif.group.rawTags")} count={raw.length} open={open("rawTags")} onToggle={() => toggle("rawTags")}>
          <table className="exif-raw">
            <tbody>
              {raw.map((tag, i) => (
                <tr key={i}>
                  <td>{tag.ifd}</td>
                  <td className="is-mono">{tag.tagId}</td>
                  <td>{tag.name}</td>
                  <td>{tag.value}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </Group>
      )}
    </>
  );
}

function CleanedBanner({ item, t }: { item: ExifItem; t: TranslateFn }) {
  const outcome = item.outcome;
  if (!outcome) return null;
  return (
    <p className="exif-banner" data-testid="cleaned-banner">
      {t(outcome.lossless ? "exif.inspector.cleanedLosslessBanner" : "exif.inspector.cleanedReencodedBanner")}{" "}
      {formatBytes(outcome.bytesIn)} → {formatBytes(outcome.bytesOut)}
      {outcome.metadataRemovedBytes > 0 && ` (−${formatBytes(outcome.metadataRemovedBytes)})`}
    </p>
  );
}

export function ReportViewer({ item, t }: { item: ExifItem; t: TranslateFn }) {
  const { view, setView, loadCleaned, cleanedFailed } = useContext(ExifViewerContext);
  const canCompare = item.status === "done" && item.outcome !== null;
  const cleanedView = canCompare && view === "cleaned";
  useEffect(() => {
    if (cleanedView) loadCleaned(item);
  }, [cleanedView, item, loadCleaned]);
  const report = cleanedView ? item.cleanedReport : item.report;
  if (!cleanedView && !report && item.status !== "inspecting") {
    return (
      <div className="exif-viewer" data-testid="exif-viewer" data-view="original">
        <div className="exif-viewer-name" title={item.path}>
          {item.name}
        </div>
        <p className="exif-empty" data-testid="exif-error">
          {item.error ?? t("exif.error.inspectFailed")}
        </p>
      </div>
    );
  }
  const body = report ? (
    <ReportBody key={cleanedView ? "cleaned" : "original"} report={report} t={t} />
  ) : cleanedView && !item.cleanedReportLoading && cleanedFailed(item) ? (
    <p className="exif-empty" data-testid="exif-no-data">
      {t("exif.inspector.noData")}
    </p>
  ) : (
    <p className="exif-empty" data-testid="exif-inspecting">
      {t("exif.status.inspecting")}
    </p>
  );

  return (
    <div className="exif-viewer" data-testid="exif-viewer" data-view={cleanedView ? "cleaned" : "original"}>
      <header className="exif-viewer-head">
        <img className="exif-viewer-preview" src={cleanedView ? (item.outputSrc ?? item.src) : item.src} alt="" />
        <div className="exif-viewer-facts">
          <div className="exif-viewer-name" title={item.path}>
            {item.name} <FormatBadge format={item.format} />
            {report?.isAnimated && <span className="badge">ANIM</span>}
          </div>
          <div className="exif-viewer-meta is-mono">
            {report && report.width > 0 && `${formatDimensions(report.width, report.height)} · `}
            {formatBytes(report?.sizeBytes ?? item.sizeBytes)}
            {report && report.metadataBytes > 0 && ` · ${t("exif.inspector.metadataSize", { size: formatBytes(report.metadataBytes) })}`}
          </div>
          {report?.cameraSummary && <div className="exif-viewer-camera">{report.cameraSummary}</div>}
          {report &&
            (report.riskFlags.length > 0 ? (
              <RiskBadges flags={report.riskFlags} t={t} />
            ) : (
              <span className="exif-no-risk" data-testid="no-risk">
                {t("exif.inspector.noRisk")}
              </span>
            ))}
          {report?.hasIccProfile && <div className="exif-viewer-icc">ICC: {report.iccProfileName || "Embedded"}</div>}
        </div>
        {canCompare && (
          <SegmentedControl
            size="small"
            value={cleanedView ? "cleaned" : "original"}
            onChange={setView}
            ariaLabel={t("exif.inspector.viewCleaned")}
            options={[
              { value: "original", label: t("exif.inspector.viewOriginal") },
              { value: "cleaned", label: t("exif.inspector.viewCleaned") },
            ]}
          />
        )}
      </header>
      {cleanedView && <CleanedBanner item={item} t={t} />}
      <div className="exif-viewer-body">{body}</div>
    </div>
  );
}
