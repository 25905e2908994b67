// Thumbnails: cards in columns at least 152 pixels wide (or the tool's own width). Only the rows in view are drawn, so a
// folder of thousands of images scrolls as lightly as a dozen.
import { useVirtualizer } from "@tanstack/react-virtual";
import { useEffect, useRef, useState } from "react";
import type { AnyItem } from "../items";
import { AddTile } from "./AddTile";
import { ItemCard } from "./ItemCard";
import { BatchListMenu } from "./parts";
import type { LayoutProps } from "./view";

const MIN_COLUMN = 152;
const GAP = 12;
const PADDING = 16;
const INFO_HEIGHT = 74; // the card text below the thumbnail: three lines and their padding (workspace.css)
const ROWS_PER_FRAME = 2;

/**
 * The thumbnail grid of any batch tool, ending in the add tile. `width` is the layout area's,
 * known before the grid mounts, so its first draw already has its columns and nothing is drawn
 * twice; `deferThumbs` holds the thumbnails back a moment after a layout switch.
 */
export function GridLayout<I extends AnyItem>({
  items,
  view,
  t,
  running,
  onRemove,
  onAdd,
  menuActions,
  onOpen,
  deferThumbs,
  width: areaWidth,
  selectedId,
  onSelect,
}: LayoutProps<I> & {
  deferThumbs: boolean;
  width: number;
}) {
  const scroller = useRef<HTMLDivElement>(null);
  const width = Math.max(0, areaWidth - PADDING * 2);
  const minColumn = view.minColumn ?? MIN_COLUMN;
  const columns = Math.max(1, Math.floor((width + GAP) / (minColumn + GAP)));
  const columnWidth = width > 0 ? (width - GAP * (columns - 1)) / columns : minColumn;
  const rowHeight = Math.round((columnWidth * 3) / 4 + INFO_HEIGHT + (view.extrasHeight ?? 0) + GAP);
  const cells = items.length + 1; // the add tile ends the grid
  const virtualizer = useVirtualizer({
    count: Math.ceil(cells / columns),
    getScrollElement: () => scroller.current,
    estimateSize: () => rowHeight,
    overscan: 1,
    paddingStart: PADDING,
    paddingEnd: PADDING,
  });
  useEffect(() => virtualizer.measure(), [virtualizer, rowHeight]);

  // A newly shown grid fills a couple of rows per frame, so no one task draws a whole screen
  // of cards; once full, scrolling draws rows as they come into view.
  const rows = virtualizer.getVirtualItems();
  const [revealed, setRevealed] = useState(ROWS_PER_FRAME);
  const filling = revealed < rows.length;
  useEffect(() => {
    if (!filling) return;
    const frame = requestAnimationFrame(() => setRevealed((count) => count + ROWS_PER_FRAME));
    return () => cancelAnimationFrame(frame);
  }, [filling, revealed]);
  const [filled, setFilled] = useState(false);
  useEffect(() => {
    if (!filling && rows.length > 0) setFilled(true);
  }, [filling, rows.length]);

  return (
    <BatchListMenu items={items} view={view} t={t} actions={menuActions}>
      <div ref={scroller} className="batch-grid-scroll" data-testid="grid-scroll">
        <div className="batch-grid-space" style={{ height: virtualizer.getTotalSize() }}>
          {rows.map((row, shown) => (
            <div
              key={row.key}
              className="batch-grid-row"
              style={{
                transform: `translateY(${row.start}px)`,
                height: rowHeight - GAP,
                gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))`,
                left: PADDING,
                right: PADDING,
              }}
            >
              {(filled || shown < revealed) &&
                Array.from({ length: columns }, (_, column) => {
                  const index = row.index * columns + column;
                  if (index < items.length) {
                    const item = items[index];
                    return (
                      <ItemCard
                        key={item.id}
                        item={item}
                        view={view}
                        t={t}
                        variant="grid"
                        running={running}
                        deferThumb={deferThumbs}
                        onRemove={onRemove}
                        selected={onSelect ? item.id === selectedId : undefined}
                        onSelect={onSelect ?? onOpen}
                        onOpen={onSelect ? onOpen : undefined}
                      />
                    );
                  }
                  return index === items.length ? <AddTile key="add" label={t(view.texts.add)} disabled={running} onAdd={onAdd} /> : null;
                })}
            </div>
          ))}
        </div>
      </div>
    </BatchListMenu>
  );
}
