// One card of the compare rail or the thumbnail grid, for any batch tool's item; memoised, so a
// report on one item redraws that card alone.
import clsx from "clsx";
import { memo } from "react";
import { Tip } from "../../../components/Tip";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { formatDimensions } from "../../../lib/format";
import { FormatBadge, RemoveButton } from "../controls";
import type { AnyItem } from "../items";
import { noteRender } from "../probes";
import { Thumbnail } from "../Thumbnail";
import { UnreadableNote, ViewStatusMark } from "./parts";
import { isWorking, type BatchView } from "./view";

export interface ItemCardProps<I extends AnyItem> {
  item: I;
  view: BatchView<I>;
  t: TranslateFn;
  variant: "rail" | "grid";
  selected?: boolean;
  running: boolean;
  deferThumb: boolean;
  onSelect?: (id: string) => void;
  onOpen?: (id: string) => void; // a double click
  onRemove: (id: string) => void;
}

function DefaultMeta({ item }: { item: AnyItem }) {
  const dims = item.width > 0 && item.height > 0 ? formatDimensions(item.width, item.height) : "—";
  return (
    <>
      <span>{dims}</span>
      <FormatBadge format={item.format} />
    </>
  );
}

function Card<I extends AnyItem>({ item, view, t, variant, selected, running, deferThumb, onSelect, onOpen, onRemove }: ItemCardProps<I>) {
  noteRender(item.id);
  const { texts, CardMeta, ThumbOverlay, CardExtras, CardPicture } = view;
  const SizeLine = (variant === "grid" && view.GridSizeLine) || view.SizeLine;
  return (
    <div
      className={clsx("item-card", `item-card-${variant}`, selected && "is-selected", `is-${item.status}`, view.cardClass?.(item))}
      data-item-id={item.id}
      data-status={item.status}
      data-name={item.name}
      onClick={onSelect ? () => onSelect(item.id) : undefined}
      onDoubleClick={onOpen ? () => onOpen(item.id) : undefined}
      role={onSelect ? "button" : undefined}
      tabIndex={onSelect ? 0 : undefined}
      aria-pressed={onSelect ? !!selected : undefined}
      onKeyDown={
        onSelect
          ? (event) => {
              if (event.key === "Enter" || event.key === " ") {
                event.preventDefault();
                onSelect(item.id);
              }
            }
          : undefined
      }
    >
      <div className="item-card-thumb">
        {CardPicture ? (
          <CardPicture item={item} defer={deferThumb} />
        ) : (
          <Thumbnail
            src={view.thumbSrc ? view.thumbSrc(item) : item.src}
            defer={deferThumb}
            fallback={view.thumbFallback?.(item)}
            imageStyle={view.thumbStyle?.(item)}
          />
        )}
        {view.thumbOverlay?.(item, variant)}
        <ViewStatusMark item={item} view={view} t={t} />
        {ThumbOverlay && <ThumbOverlay item={item} t={t} />}
        {isWorking(view, item) && <span className="processing-overlay" aria-hidden="true" />}
        <RemoveButton
          label={t(texts.removeFromList, { name: item.name })}
          tooltip={t(texts.removeTooltip)}
          disabled={running}
          onRemove={() => onRemove(item.id)}
        />
      </div>
      <div className="item-card-info">
        <span className="item-card-title">
          <Tip lazy label={item.name}>
            <span className="item-card-name">{item.name}</span>
          </Tip>
          {view.nameMark?.(item, t)}
        </span>
        {variant === "grid" && (
          <span className="item-card-meta">{CardMeta ? <CardMeta item={item} t={t} /> : <DefaultMeta item={item} />}</span>
        )}
        {item.unreadable ? <UnreadableNote reason={item.unreadable} t={t} /> : <SizeLine item={item} t={t} />}
        {variant === "grid" && CardExtras && <CardExtras item={item} t={t} running={running} />}
      </div>
    </div>
  );
}

/** A card with the item's thumbnail, status mark, remove button, name and the tool's own lines. */
export const ItemCard = memo(Card) as typeof Card;
