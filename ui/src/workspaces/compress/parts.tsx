// Pieces of the compress screen shown per item: the size change, the size line, the status
// marks and the item's context menu.
import { AlertCircle, Check } from "lucide-react";
import clsx from "clsx";
import type { ReactNode } from "react";
import { Tip } from "../../components/Tip";
import { desktop } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, sizeChangeLabel } from "../../lib/format";
import { ItemMenu } from "../shared/ItemMenu";
import type { CompressItem } from "./state";

export function SizeDelta({ before, after, t }: { before: number; after: number; t: TranslateFn }) {
  const change = sizeChangeLabel(before, after);
  const label = <span className={clsx("size-delta", `is-${change.kind}`)} data-kind={change.kind}>{change.label}</span>;
  if (change.kind === "unchanged") return <Tip label={t("compress.delta.unchangedHint")}>{label}</Tip>;
  if (change.kind === "larger") return <Tip label={t("compress.delta.largerHint")}>{label}</Tip>;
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
    return <Tip label={item.error ?? ""}><span className="size-line is-error">{t("compress.status.error")}</span></Tip>;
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

export function CompressItemMenu({ item, t, children }: { item: CompressItem; t: TranslateFn; children: ReactNode }) {
  const output = item.status === "done" ? item.outputPath : null;
  return (
    <ItemMenu failedTitle={t("toast.openFailed")} files={[
      { revealLabel: t("compress.menu.revealOriginal"), copyLabel: t("compress.menu.copyOriginal"), path: desktop && item.path ? item.path : null },
      { revealLabel: t("compress.menu.revealCompressed"), copyLabel: t("compress.menu.copyCompressed"), path: output },
    ]}>
      {children}
    </ItemMenu>
  );
}
