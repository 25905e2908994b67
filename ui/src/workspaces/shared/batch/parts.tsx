// Pieces shown per item by every batch tool: the size change, the size line of a tool that
// writes a smaller or larger file, the status mark, the list columns most tools share and the
// item menus.
import { AlertCircle, Check, Minus } from "lucide-react";
import clsx from "clsx";
import { useRef, type ReactNode } from "react";
import { Tip } from "../../../components/Tip";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { formatBytes, formatDimensions, formatElapsed, sizeChangeLabel } from "../../../lib/format";
import { isDamagedFile } from "../../../lib/problems";
import { FormatBadge } from "../controls";
import { ItemMenu, ItemMenuArea, type MenuAction } from "../ItemMenu";
import type { AnyItem } from "../items";
import type { BatchView, ListColumn } from "./view";

/** The saving of an output against its source ("−12%"), with a tooltip when it is no saving. */
export function SizeDelta({
  before,
  after,
  t,
  unchangedHint = "compress.delta.unchangedHint",
  largerHint = "compress.delta.largerHint",
}: {
  before: number;
  after: number;
  t: TranslateFn;
  unchangedHint?: string;
  largerHint?: string;
}) {
  const change = sizeChangeLabel(before, after);
  const label = (
    <span className={clsx("size-delta", `is-${change.kind}`)} data-kind={change.kind}>
      {change.label}
    </span>
  );
  if (change.kind === "unchanged")
    return (
      <Tip lazy label={t(unchangedHint)}>
        {label}
      </Tip>
    );
  if (change.kind === "larger")
    return (
      <Tip lazy label={t(largerHint)}>
        {label}
      </Tip>
    );
  return label;
}

/**
 * A card's size line for a tool whose output is one file: the two sizes and the saving once
 * done, the tool's words while running or failed, else the source size. The saving is a box of
 * its own that never shrinks, so a long pair of sizes is cut, never the percentage.
 */
export function SizeLine<I extends AnyItem>({
  item,
  t,
  runningText,
  errorText,
}: {
  item: I;
  t: TranslateFn;
  runningText: string;
  errorText: string;
}) {
  if (item.status === "done" && item.bytesOut !== null) {
    const sizes = `${formatBytes(item.sizeBytes)} → ${formatBytes(item.bytesOut)}`;
    return (
      <span className="size-line is-done" data-testid="size-line" title={sizes}>
        <span className="size-line-sizes">{sizes}</span>
        <SizeDelta before={item.sizeBytes} after={item.bytesOut} t={t} />
      </span>
    );
  }
  if (item.status === "running")
    return (
      <span className="size-line is-running" data-testid="size-line">
        {t(runningText)}
      </span>
    );
  if (item.status === "error") {
    return (
      <Tip lazy label={item.error ?? ""}>
        <span className="size-line is-error" data-testid="size-line">
          {t(errorText)}
        </span>
      </Tip>
    );
  }
  return (
    <span className="size-line" data-testid="size-line">
      {formatBytes(item.sizeBytes)}
    </span>
  );
}

/** In place of a size line: a file that could not be read at intake, the reader's reason on hover. */
export function UnreadableNote({ reason, t }: { reason: string; t: TranslateFn }) {
  // A decoder that found broken data: the plain words first, its own below.
  const label = isDamagedFile(reason) ? (
    <>
      <div>{t("problem.damaged")}</div>
      <div>{reason}</div>
    </>
  ) : (
    reason
  );
  return (
    <Tip lazy label={label}>
      <span className="size-line is-error unreadable-note" data-testid="unreadable" data-reason={reason} tabIndex={0}>
        {t("problem.unreadable")}
      </span>
    </Tip>
  );
}

/**
 * Over a thumbnail: done, at work, set aside, or failed (a file the tool cannot read is marked too).
 * A `spinnerTitle` spins the mark with that title, also for an item not yet running.
 */
export function StatusMark({
  item,
  doneTitle,
  skippedTitle,
  spinnerTitle,
}: {
  item: AnyItem;
  doneTitle: string;
  skippedTitle?: string;
  spinnerTitle?: string;
}) {
  if (item.status === "done")
    return (
      <span className="status-mark is-done" title={doneTitle}>
        <Check size={12} />
      </span>
    );
  if (item.status === "skipped" && skippedTitle)
    return (
      <span className="status-mark is-skipped" title={skippedTitle}>
        <Minus size={12} />
      </span>
    );
  if (spinnerTitle) return <span className="status-mark is-running" title={spinnerTitle} />;
  if (item.status === "running") return <span className="status-mark is-running" aria-hidden="true" />;
  if (item.error)
    return (
      <span className="status-mark is-error" title={item.error}>
        <AlertCircle size={12} />
      </span>
    );
  return null;
}

const done = (item: AnyItem): boolean => item.status === "done" && item.bytesOut !== null;

/**
 * Columns most batch lists share, each with its header key: the pixel size, the format badge,
 * the source size, the output size (the failure word with its error as tooltip), the saving and
 * the time the back end took.
 */
export const columns = {
  dims: (header: string): ListColumn<AnyItem> => ({
    id: "dims",
    header,
    source: true,
    width: "1.3fr",
    mono: true,
    cell: (item) => (item.width > 0 && item.height > 0 ? formatDimensions(item.width, item.height) : "—"),
  }),
  format: (header: string): ListColumn<AnyItem> => ({
    id: "format",
    header,
    source: true,
    width: "0.9fr",
    cell: (item) => <FormatBadge format={item.format} />,
  }),
  original: (header: string): ListColumn<AnyItem> => ({
    id: "original",
    header,
    source: true,
    width: "1fr",
    mono: true,
    cell: (item) => formatBytes(item.sizeBytes),
  }),
  output: (id: string, header: string, errorText: string): ListColumn<AnyItem> => ({
    id,
    header,
    width: "1.1fr",
    mono: true,
    cell: (item, t) =>
      item.status === "error" ? (
        <Tip lazy label={item.error ?? ""}>
          <span className="is-error">{t(errorText)}</span>
        </Tip>
      ) : done(item) ? (
        formatBytes(item.bytesOut!)
      ) : (
        "—"
      ),
  }),
  saved: (header: string): ListColumn<AnyItem> => ({
    id: "saved",
    header,
    width: "0.9fr",
    cell: (item, t) => (done(item) ? <SizeDelta before={item.sizeBytes} after={item.bytesOut!} t={t} /> : "—"),
  }),
  time: (header: string): ListColumn<AnyItem> => ({
    id: "time",
    header,
    width: "0.8fr",
    mono: true,
    cell: (item) => (done(item) && item.elapsedMs !== null ? formatElapsed(item.elapsedMs) : item.status === "running" ? "…" : "—"),
  }),
};

/** The status mark of an item as its tool's view titles it. */
export function ViewStatusMark<I extends AnyItem>({ item, view, t }: { item: I; view: BatchView<I>; t: TranslateFn }) {
  const doneTitle = view.doneTitle ? view.doneTitle(item, t) : t(view.texts.done);
  return (
    <StatusMark
      item={item}
      doneTitle={doneTitle}
      skippedTitle={view.texts.skipped && t(view.texts.skipped)}
      spinnerTitle={view.spinnerTitle?.(item, t)}
    />
  );
}

/** The item menu of one view of one item (a result viewer). */
export function BatchItemMenu<I extends AnyItem>({
  item,
  view,
  t,
  children,
}: {
  item: I;
  view: BatchView<I>;
  t: TranslateFn;
  children: ReactNode;
}) {
  return (
    <ItemMenu failedTitle={t("toast.openFailed")} files={view.menuFiles(item, t)}>
      {children}
    </ItemMenu>
  );
}

/** One menu for a whole list of items; the item under the pointer is looked up when it opens. */
export function BatchListMenu<I extends AnyItem>({
  items,
  view,
  t,
  actions,
  children,
}: {
  items: readonly I[];
  view: BatchView<I>;
  t: TranslateFn;
  actions?: (item: I) => MenuAction[];
  children: ReactNode;
}) {
  const latest = useRef(items);
  latest.current = items;
  const filesOf = (id: string | null) => {
    const item = id ? latest.current.find((candidate) => candidate.id === id) : undefined;
    return item ? view.menuFiles(item, t) : null;
  };
  const actionsOf = (id: string | null) => {
    const item = id ? latest.current.find((candidate) => candidate.id === id) : undefined;
    return item && actions ? actions(item) : [];
  };
  return (
    <ItemMenuArea
      filesOf={filesOf}
      actionsOf={actionsOf}
      failedTitle={t("toast.openFailed")}
      copiedTitle={view.texts.copiedImage && t(view.texts.copiedImage)}
    >
      {children}
    </ItemMenuArea>
  );
}
