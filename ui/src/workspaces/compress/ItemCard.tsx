// One card of the compare rail or the thumbnail grid; memoised, so a report on one item redraws
// that card alone.
import clsx from "clsx";
import { memo } from "react";
import { Tip } from "../../components/Tip";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatDimensions } from "../../lib/format";
import { FormatBadge, RemoveButton } from "../shared/controls";
import { Thumbnail } from "../shared/Thumbnail";
import { noteRender } from "../shared/probes";
import { SizeLine, StatusMark } from "./parts";
import type { CompressItem } from "./state";

export const ItemCard = memo(function ItemCard({ item, t, variant, selected, running, deferThumb, onSelect, onRemove }: {
  item: CompressItem;
  t: TranslateFn;
  variant: "rail" | "grid";
  selected?: boolean;
  running: boolean;
  deferThumb: boolean;
  onSelect?: (id: string) => void;
  onRemove: (id: string) => void;
}) {
  noteRender(item.id);
  const dims = item.width > 0 && item.height > 0 ? formatDimensions(item.width, item.height) : "—";
  return (
    <div className={clsx("item-card", `item-card-${variant}`, selected && "is-selected", `is-${item.status}`)}
      data-item-id={item.id} data-status={item.status} data-name={item.name}
      onClick={onSelect ? () => onSelect(item.id) : undefined}
      role={onSelect ? "button" : undefined} tabIndex={onSelect ? 0 : undefined} aria-pressed={onSelect ? !!selected : undefined}
      onKeyDown={onSelect ? (event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          onSelect(item.id);
        }
      } : undefined}>
      <div className="item-card-thumb">
        <Thumbnail src={item.src} defer={deferThumb} />
        <StatusMark item={item} t={t} />
        {item.status === "running" && <span className="processing-overlay" aria-hidden="true" />}
        <RemoveButton label={t("compress.removeFromList", { name: item.name })} tooltip={t("compress.removeTooltip")}
          disabled={running} onRemove={() => onRemove(item.id)} />
      </div>
      <div className="item-card-info">
        <Tip lazy label={item.name}><span className="item-card-name">{item.name}</span></Tip>
        {variant === "grid" && (
          <span className="item-card-meta"><span>{dims}</span><FormatBadge format={item.format} /></span>
        )}
        <SizeLine item={item} t={t} />
      </div>
    </div>
  );
});
