// Pieces of the compress screen shown per item: the size change, the size line, the status
// marks and the item's context menu.
import { AlertCircle, Check } from "lucide-react";
import clsx from "clsx";
import { useRef, type ReactNode } from "react";
import { Tip } from "../../components/Tip";
import { desktop } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, sizeChangeLabel } from "../../lib/format";
import { ItemMenu, ItemMenuArea, type MenuFile } from "../shared/ItemMenu";
import type { CompressItem } from "./state";

export function SizeDelta({ before, after, t }: { before: number; after: number; t: TranslateFn }) {
  const change = sizeChangeLabel(before, after);
  const label = <span className={clsx("size-delta", `is-${change.kind}`)} data-kind={change.kind}>{change.label}</span>;
  if (change.kind === "unchanged") return <Tip lazy label={t("compress.delta.unchangedHint")}>{label}</Tip>;
  if (change.kind === "larger") return <Tip lazy label={t("compress.delta.largerHint")}>{label}</Tip>;
  return label;
}

export function SizeLine({ item, t }: { item: CompressItem; t: TranslateFn }) {
  if (item.status === "done" && item.bytesOut !== null) {
    return (
      <span className="size-line">
        {formatBytes(item.sizeBytes)} → {formatBytes(item.bytesOut)} <SizeDelta before={item.sizeBytes} after={item.bytesOut} t={t} />
      </span>
    );
  }
  if (item.status === "running") return <span className="size-line is-running">{t("compress.status.running")}</span>;
  if (item.status === "error") {
    return <Tip lazy label={item.error ?? ""}><span className="size-line is-error">{t("compress.status.error")}</span></Tip>;
  }
  return <span className="size-line">{formatBytes(item.sizeBytes)}</span>;
}

// Over a thumbnail: done, at work, or failed (an unsupported file is marked too).
export function StatusMark({ item, t }: { item: CompressItem; t: TranslateFn }) {
  if (item.status === "done") return <span className="status-mark is-done" title={t("compress.status.done")}><Check size={12} /></span>;
  if (item.status === "running") return <span className="status-mark is-running" aria-hidden="true" />;
  if (item.error) return <span className="status-mark is-error" title={item.error}><AlertCircle size={12} /></span>;
  return null;
}

// The source and, once done, the output of an item.
export function compressMenuFiles(item: CompressItem, t: TranslateFn): MenuFile[] {
  return [
    { revealLabel: t("compress.menu.revealOriginal"), copyLabel: t("compress.menu.copyOriginal"), path: desktop && item.path ? item.path : null },
    { revealLabel: t("compress.menu.revealCompressed"), copyLabel: t("compress.menu.copyCompressed"),
      path: item.status === "done" ? item.outputPath : null },
  ];
}

export function CompressItemMenu({ item, t, children }: { item: CompressItem; t: TranslateFn; children: ReactNode }) {
  return <ItemMenu failedTitle={t("toast.openFailed")} files={compressMenuFiles(item, t)}>{children}</ItemMenu>;
}

// One menu for a whole list of items.
export function CompressListMenu({ items, t, children }: { items: readonly CompressItem[]; t: TranslateFn; children: ReactNode }) {
  const latest = useRef(items);
  latest.current = items;
  const filesOf = (id: string | null) => {
    const item = id ? latest.current.find((candidate) => candidate.id === id) : undefined;
    return item ? compressMenuFiles(item, t) : null;
  };
  return <ItemMenuArea filesOf={filesOf} failedTitle={t("toast.openFailed")}>{children}</ItemMenuArea>;
}
