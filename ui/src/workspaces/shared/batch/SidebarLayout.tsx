// Sidebar: a column of rows (preview, name, format, the tool's size line) beside the view of the
// chosen item. Only the rows in view are drawn; whenever the selection moves, by click or by key,
// the list scrolls just enough to keep the selected row in sight.
import { useVirtualizer } from "@tanstack/react-virtual";
import clsx from "clsx";
import { memo, useCallback, useLayoutEffect, useRef, type ReactNode } from "react";
import { Tip } from "../../../components/Tip";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { FormatBadge, RemoveButton } from "../controls";
import type { AnyItem } from "../items";
import { noteRender } from "../probes";
import { Thumbnail } from "../Thumbnail";
import { BatchListMenu, UnreadableNote, ViewStatusMark } from "./parts";
import { isWorking, type BatchView, type LayoutProps } from "./view";

export const SIDEBAR_ROW_HEIGHT = 64; // a 60-pixel row and the gap below it (workspace.css)
const LIST_PADDING = 6;
const ROW_THUMB_EDGE = 104;

function RowOf<I extends AnyItem>({
  item,
  view,
  t,
  running,
  selected,
  top,
  onSelect,
  onRemove,
}: {
  item: I;
  view: BatchView<I>;
  t: TranslateFn;
  running: boolean;
  selected: boolean;
  top: number;
  onSelect: (id: string) => void;
  onRemove: (id: string) => void;
}) {
  noteRender(item.id);
  const working = isWorking(view, item);
  return (
    <div
      className={clsx("sidebar-row", selected && "is-selected", `is-${item.status}`)}
      style={{ transform: `translateY(${top}px)` }}
      data-item-id={item.id}
      data-status={item.status}
      data-name={item.name}
      role="option"
      aria-selected={selected}
      tabIndex={0}
      onClick={() => onSelect(item.id)}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          onSelect(item.id);
        }
      }}
    >
      <span className={clsx("sidebar-row-thumb", working && "is-working")} data-working={working || undefined}>
        <Thumbnail src={view.thumbSrc ? view.thumbSrc(item) : item.src} maxEdge={ROW_THUMB_EDGE} fallback={view.thumbFallback?.(item)} />
        {working && <span className="processing-overlay processing-frame" data-testid="processing-frame" aria-hidden="true" />}
        <ViewStatusMark item={item} view={view} t={t} />
      </span>
      <span className="sidebar-row-info">
        <span className="sidebar-row-title">
          <Tip lazy label={item.name}>
            <span className="sidebar-row-name">{item.name}</span>
          </Tip>
          {view.nameMark?.(item, t)}
          <FormatBadge format={item.format} />
        </span>
        {item.unreadable ? <UnreadableNote reason={item.unreadable} t={t} /> : <view.SizeLine item={item} t={t} />}
      </span>
      <RemoveButton
        label={t(view.texts.removeFromList, { name: item.name })}
        tooltip={t(view.texts.removeTooltip)}
        disabled={running}
        onRemove={() => onRemove(item.id)}
      />
    </div>
  );
}

// Memoised: a report on one item redraws its row alone.
const Row = memo(RowOf) as typeof RowOf;

/**
 * The sidebar layout of a batch tool: `listTop` (filter chips) over the rows of `items`, or
 * `emptyShown` when a filter leaves none; `Viewer` for `selected`, or `noSelection`.
 */
export function SidebarLayout<I extends AnyItem>({
  items,
  view,
  t,
  running,
  onRemove,
  menuActions,
  selectedId,
  onSelect,
  selected,
  Viewer,
  listTop,
  emptyShown,
  noSelection,
}: LayoutProps<I> & {
  selectedId: string | null;
  onSelect: (id: string) => void;
  selected: I | null;
  Viewer: (props: { item: I; t: TranslateFn }) => ReactNode;
  listTop?: ReactNode;
  emptyShown?: ReactNode;
  noSelection?: ReactNode;
}) {
  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: items.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => SIDEBAR_ROW_HEIGHT,
    overscan: 4,
    paddingStart: LIST_PADDING,
    paddingEnd: LIST_PADDING,
  });
  const index = selectedId === null ? -1 : items.findIndex((item) => item.id === selectedId);
  // Scrolled by hand: the rows have one fixed height, and a burst of key presses must end on the
  // last one's row.
  useLayoutEffect(() => {
    const element = scroller.current;
    if (index < 0 || !element) return;
    const top = LIST_PADDING + index * SIDEBAR_ROW_HEIGHT;
    const bottom = top + SIDEBAR_ROW_HEIGHT;
    if (top - LIST_PADDING < element.scrollTop) element.scrollTop = top - LIST_PADDING;
    else if (bottom + LIST_PADDING > element.scrollTop + element.clientHeight)
      element.scrollTop = bottom + LIST_PADDING - element.clientHeight;
  }, [index]);
  const select = useCallback((id: string) => onSelect(id), [onSelect]);
  return (
    <div className="sidebar-layout">
      <div className="sidebar-list" data-testid="sidebar-list">
        {listTop}
        {items.length === 0 && emptyShown}
        <BatchListMenu items={items} view={view} t={t} actions={menuActions}>
          <div ref={scroller} className="sidebar-scroll" data-testid="list-scroll" role="listbox" hidden={items.length === 0}>
            <div className="sidebar-space" style={{ height: virtualizer.getTotalSize() }}>
              {virtualizer.getVirtualItems().map((row) => {
                const item = items[row.index];
                return (
                  <Row
                    key={item.id}
                    item={item}
                    view={view}
                    t={t}
                    running={running}
                    selected={row.index === index}
                    top={row.start}
                    onSelect={select}
                    onRemove={onRemove}
                  />
                );
              })}
            </div>
          </div>
        </BatchListMenu>
      </div>
      <div className="sidebar-view">{selected ? <Viewer item={selected} t={t} /> : noSelection}</div>
    </div>
  );
}
