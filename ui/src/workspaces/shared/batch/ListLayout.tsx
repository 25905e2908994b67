// List: one row per image, the name with its thumbnail, the tool's columns and the remove
// button; only the rows in view are drawn.
import { useVirtualizer } from "@tanstack/react-virtual";
import clsx from "clsx";
import { memo, useMemo, useRef } from "react";
import { Tip } from "../../../components/Tip";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { RemoveButton } from "../controls";
import type { AnyItem } from "../items";
import { noteRender } from "../probes";
import { Thumbnail } from "../Thumbnail";
import { BatchListMenu, UnreadableNote, ViewStatusMark } from "./parts";
import { cellOf, type BatchView, type LayoutProps } from "./view";

const ROW_HEIGHT = 48;
const ROW_THUMB_EDGE = 96;

// `onSelect` given: a click selects and a double click opens; else a click opens.
function RowOf<I extends AnyItem>({
  item,
  view,
  t,
  running,
  onRemove,
  onOpen,
  top,
  tracks,
  selected,
  onSelect,
}: {
  item: I;
  view: BatchView<I>;
  t: TranslateFn;
  running: boolean;
  onRemove: (id: string) => void;
  onOpen?: (id: string) => void;
  top: number;
  tracks: string;
  selected?: boolean;
  onSelect?: (id: string) => void;
}) {
  noteRender(item.id);
  const click = onSelect ?? onOpen;
  const doubleClick = onSelect ? onOpen : undefined;
  return (
    <div
      className={clsx("batch-row", `is-${item.status}`, click && "is-openable", selected && "is-selected")}
      role="row"
      style={{ transform: `translateY(${top}px)`, gridTemplateColumns: tracks }}
      aria-selected={onSelect ? !!selected : undefined}
      data-item-id={item.id}
      data-status={item.status}
      data-name={item.name}
      onClick={click ? () => click(item.id) : undefined}
      onDoubleClick={doubleClick ? () => doubleClick(item.id) : undefined}
    >
      <div role="cell" className="batch-cell-name">
        <span className="batch-row-thumb">
          <Thumbnail src={view.thumbSrc ? view.thumbSrc(item) : item.src} maxEdge={ROW_THUMB_EDGE} fallback={view.thumbFallback?.(item)} />
          {view.thumbOverlay?.(item, "list")}
          <ViewStatusMark item={item} view={view} t={t} />
        </span>
        <Tip lazy label={item.name}>
          <span className="batch-row-name">{item.name}</span>
        </Tip>
        {item.unreadable ? <UnreadableNote reason={item.unreadable} t={t} /> : view.nameMark?.(item, t)}
      </div>
      {view.columns.map((column) => (
        <div key={column.id} role="cell" className={column.mono ? "is-mono" : undefined} data-cell={column.id}>
          {cellOf(column, item, t)}
        </div>
      ))}
      <div role="cell" className="batch-cell-remove">
        <RemoveButton
          label={t(view.texts.removeFromList, { name: item.name })}
          tooltip={t(view.texts.removeTooltip)}
          disabled={running}
          onRemove={() => onRemove(item.id)}
        />
      </div>
    </div>
  );
}

// Memoised: a report on one item redraws its row alone.
const Row = memo(RowOf) as typeof RowOf;

/** The list layout of any batch tool, with the columns its view gives. */
export function ListLayout<I extends AnyItem>({
  items,
  view,
  t,
  running,
  onRemove,
  menuActions,
  onOpen,
  selectedId,
  onSelect,
}: LayoutProps<I>) {
  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: items.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: 4,
  });
  const tracks = useMemo(() => `minmax(180px, 3fr) ${view.columns.map((column) => column.width).join(" ")} 32px`, [view]);
  return (
    <div className="batch-table" role="table">
      <div className="batch-row batch-head" role="row" style={{ gridTemplateColumns: tracks }}>
        <div role="columnheader">{t(view.texts.nameColumn)}</div>
        {view.columns.map((column) => (
          <div key={column.id} role="columnheader">
            {t(column.header)}
          </div>
        ))}
        <div role="columnheader" />
      </div>
      <BatchListMenu items={items} view={view} t={t} actions={menuActions}>
        <div ref={scroller} className="batch-table-scroll" data-testid="list-scroll">
          <div className="batch-table-space" style={{ height: virtualizer.getTotalSize() }} role="rowgroup">
            {virtualizer.getVirtualItems().map((row) => {
              const item = items[row.index];
              return (
                <Row
                  key={item.id}
                  item={item}
                  view={view}
                  t={t}
                  running={running}
                  onRemove={onRemove}
                  onOpen={onOpen}
                  top={row.start}
                  tracks={tracks}
                  selected={onSelect ? item.id === selectedId : undefined}
                  onSelect={onSelect}
                />
              );
            })}
          </div>
        </div>
      </BatchListMenu>
    </div>
  );
}
