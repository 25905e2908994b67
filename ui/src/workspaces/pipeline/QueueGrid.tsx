// The queued images as cards with each one's step progress, outcome or error and its Retry,
// then the footer with the progress of the whole run.
import clsx from "clsx";
import { useRef } from "react";
import { AlertCircle, Check, FolderSearch, Minus, RotateCcw } from "lucide-react";
import { assetUrl, revealInFinder } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, formatDimensions, formatPercent } from "../../lib/format";
import { AddTile } from "../shared/batch/AddTile";
import { FormatBadge, ProgressBar, RemoveButton } from "../shared/controls";
import { ItemMenuArea, type MenuFile } from "../shared/ItemMenu";
import type { PipelineItem } from "./items";

function overlayText(item: PipelineItem, t: TranslateFn): string {
  if (item.activeStepType === "decode") return t("pipeline.queue.decoding");
  if (item.activeStepType === "encode") return t("pipeline.queue.encoding");
  const step = item.activeStepType ? t(`pipeline.step.${item.activeStepType}`) : "";
  const text = t("pipeline.queue.stepStatus", { current: item.stepIndex, total: Math.max(1, item.totalSteps), step });
  return item.stepPercent !== null ? `${text} ${formatPercent(Math.round(item.stepPercent))}` : text;
}

const sizeText = (item: PipelineItem) => {
  if (item.width === 0 || item.height === 0) return "—";
  const out = item.outputWidth && item.outputHeight ? ` → ${formatDimensions(item.outputWidth, item.outputHeight)}` : "";
  return `${formatDimensions(item.width, item.height)}${out}`;
};

// The size change in whole percent, null without a source size.
const changeOf = (bytesIn: number, bytesOut: number): number | null =>
  bytesIn > 0 ? Math.round(((bytesOut - bytesIn) / bytesIn) * 100) : null;
const changeText = (change: number | null) => (change === null ? "" : `(${formatPercent(change, 0, true)})`);

function StatusBadge({ item, t }: { item: PipelineItem; t: TranslateFn }) {
  if (item.status === "done")
    return (
      <span className="status-mark is-done" data-testid="card-badge">
        <Check size={12} />
      </span>
    );
  if (item.status === "error")
    return (
      <span className="status-mark is-error" title={item.error ?? t("pipeline.failed")} data-testid="card-badge">
        <AlertCircle size={12} />
      </span>
    );
  if (item.status === "cancelled")
    return (
      <span className="status-mark is-skipped" title={t("pipeline.queue.cancelled")} data-testid="card-badge">
        <Minus size={12} />
      </span>
    );
  return null;
}

function Card({
  item,
  t,
  running,
  onRemove,
  onRetry,
}: {
  item: PipelineItem;
  t: TranslateFn;
  running: boolean;
  onRemove: () => void;
  onRetry: () => void;
}) {
  const thumb = item.outputPath ? `${assetUrl(item.outputPath)}?v=${item.version}` : item.src;
  const change = item.bytesOut !== null ? changeOf(item.sizeBytes, item.bytesOut) : null;
  return (
    <div
      className={clsx("item-card pipeline-card", `is-${item.status}`)}
      data-status={item.status}
      data-path={item.path}
      data-item-id={item.id}
    >
      <div className="pipeline-card-thumb">
        <img src={thumb} alt="" loading="lazy" data-testid="card-thumb" />
        {item.status === "running" && (
          <div className="pipeline-card-overlay" data-testid="card-progress">
            {overlayText(item, t)}
          </div>
        )}
        <StatusBadge item={item} t={t} />
        <RemoveButton
          label={t("compress.removeFromList", { name: item.name })}
          tooltip={t("compress.removeTooltip")}
          disabled={running}
          onRemove={onRemove}
        />
      </div>
      <div className="pipeline-card-body">
        <span className="pipeline-card-name" title={item.name}>
          {item.name}
        </span>
        <span className="is-mono">{sizeText(item)}</span>
        <span className="pipeline-card-meta">
          <FormatBadge format={item.outputFormat ?? item.sourceFormat} />
          {item.status === "done" && item.bytesOut !== null ? (
            <>
              <span className={clsx("is-mono", change !== null && change > 0 && "is-warning")}>
                {formatBytes(item.sizeBytes)} → {formatBytes(item.bytesOut)} {changeText(change)}
              </span>
              <button
                type="button"
                className="icon-button"
                aria-label={t("compress.menu.reveal")}
                onClick={() => void revealInFinder(item.outputPath!)}
              >
                <FolderSearch size={13} />
              </button>
            </>
          ) : item.status === "error" ? (
            <>
              <span className="is-error" title={item.error ?? ""} data-testid="card-error">
                {item.error ?? t("pipeline.failed")}
              </span>
              <button type="button" className="button is-small" disabled={running} data-action="retry" onClick={onRetry}>
                <RotateCcw size={12} />
                {t("pipeline.action.retry")}
              </button>
            </>
          ) : (
            <span className="is-mono">
              {formatBytes(item.sizeBytes)} · {item.status === "cancelled" ? t("pipeline.queue.cancelled") : t("common.pending")}
            </span>
          )}
        </span>
      </div>
    </div>
  );
}

export function QueueGrid({
  items,
  t,
  running,
  onRemove,
  onRetry,
  onAdd,
  adding,
}: {
  items: readonly PipelineItem[];
  t: TranslateFn;
  running: boolean;
  onRemove: (id: string) => void;
  onRetry: (id: string) => void;
  onAdd: () => void;
  adding: boolean;
}) {
  // The menu opens on the card under the pointer: its written file once there is one, else its source.
  const latest = useRef(items);
  latest.current = items;
  const filesOf = (id: string | null): MenuFile[] | null => {
    const item = id ? latest.current.find((candidate) => candidate.id === id) : undefined;
    return item
      ? [{ revealLabel: t("compress.menu.reveal"), copyLabel: t("compress.menu.copyImage"), path: item.outputPath ?? item.path }]
      : null;
  };
  const doneItems = items.filter((item) => item.status === "done");
  const failed = items.filter((item) => item.status === "error").length;
  const cancelled = items.filter((item) => item.status === "cancelled").length;
  const finished = doneItems.length + failed;
  const bytesIn = doneItems.reduce((sum, item) => sum + item.sizeBytes, 0);
  const bytesOut = doneItems.reduce((sum, item) => sum + (item.bytesOut ?? 0), 0);
  return (
    <>
      <ItemMenuArea filesOf={filesOf} failedTitle={t("toast.openFailed")} copiedTitle={t("compress.menu.copyImage")}>
        <div className="pipeline-grid" data-testid="queue">
          {items.map((item) => (
            <Card key={item.id} item={item} t={t} running={running} onRemove={() => onRemove(item.id)} onRetry={() => onRetry(item.id)} />
          ))}
          <AddTile label={t("compress.add")} disabled={running || adding} onAdd={onAdd} />
        </div>
      </ItemMenuArea>
      <footer className="summary-bar" data-testid="summary">
        <ProgressBar percent={items.length > 0 ? (finished / items.length) * 100 : 0} className="summary-progress" />
        <span className="summary-count is-mono">
          {finished} / {items.length}
          {failed > 0 && ` · ${t("pipeline.queue.failedCount", { count: failed })}`}
          {cancelled > 0 && ` · ${t("pipeline.queue.cancelledCount", { count: cancelled })}`}
        </span>
        <span className="summary-sizes is-mono">
          {doneItems.length > 0
            ? `${formatBytes(bytesIn)} → ${formatBytes(bytesOut)} ${changeText(changeOf(bytesIn, bytesOut))}`.trim()
            : formatBytes(items.reduce((sum, item) => sum + item.sizeBytes, 0))}
        </span>
      </footer>
    </>
  );
}
