// Compare: a rail of cards above a before/after view of the chosen image. The rail draws only
// the cards in view and scrolls by pages with its end buttons.
import { useVirtualizer } from "@tanstack/react-virtual";
import { ChevronLeft, ChevronRight } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import type { AnyItem } from "../items";
import { AddTile } from "./AddTile";
import { ItemCard } from "./ItemCard";
import { BatchListMenu } from "./parts";
import type { LayoutProps } from "./view";

const RAIL_WIDTH = 148;
const GAP = 10;
const EDGE_SLACK = 2;
const MIN_PAGE = 168;
const PAGE_SHARE = 0.72;

/**
 * The compare layout of any batch tool: the rail of cards, then `Viewer` for the selected item
 * (the first when none is selected or the selected one was removed).
 */
export function CompareLayout<I extends AnyItem>({
  items,
  view,
  t,
  running,
  onRemove,
  onAdd,
  menuActions,
  deferThumbs,
  selectedId,
  onSelect,
  Viewer,
}: LayoutProps<I> & {
  deferThumbs: boolean;
  selectedId: string | null;
  onSelect: (id: string) => void;
  Viewer: (props: { item: I; t: TranslateFn }) => ReactNode;
}) {
  const rail = useRef<HTMLDivElement>(null);
  const [ends, setEnds] = useState({ left: false, right: false });
  const selectedIndex = Math.max(
    0,
    items.findIndex((item) => item.id === selectedId),
  );
  const selected = items[selectedIndex];
  const cardWidth = view.railWidth ?? RAIL_WIDTH;

  const virtualizer = useVirtualizer({
    horizontal: true,
    count: items.length + 1,
    getScrollElement: () => rail.current,
    estimateSize: () => cardWidth + GAP,
    overscan: 2,
  });

  const updateEnds = useCallback(() => {
    const element = rail.current;
    if (!element) return;
    const left = element.scrollLeft > EDGE_SLACK;
    const right = element.scrollWidth - element.clientWidth - element.scrollLeft > EDGE_SLACK;
    setEnds((current) => (current.left === left && current.right === right ? current : { left, right }));
  }, []);
  useEffect(() => {
    updateEnds();
    const element = rail.current;
    if (!element) return;
    const observer = new ResizeObserver(updateEnds);
    observer.observe(element);
    return () => observer.disconnect();
  }, [updateEnds, items.length]);

  // Stable across reports, so a progress event does not redraw every card of the rail.
  const itemsRef = useRef(items);
  itemsRef.current = items;
  const select = useCallback(
    (id: string) => {
      onSelect(id);
      const index = itemsRef.current.findIndex((item) => item.id === id);
      if (index >= 0) virtualizer.scrollToIndex(index, { align: "auto", behavior: "smooth" });
    },
    [onSelect, virtualizer],
  );

  // A selection made elsewhere (the arrow keys) brings its card into view too.
  useEffect(() => {
    if (selectedIndex < itemsRef.current.length) virtualizer.scrollToIndex(selectedIndex, { align: "auto" });
  }, [selectedIndex, virtualizer]);

  const page = (direction: -1 | 1) => {
    const element = rail.current;
    if (!element) return;
    element.scrollBy({ left: direction * Math.max(MIN_PAGE, element.clientWidth * PAGE_SHARE), behavior: "smooth" });
  };

  return (
    <div className="compare-layout">
      <div className="compare-rail-wrap">
        {ends.left && (
          <button
            type="button"
            className="rail-scroll is-left"
            aria-label={t("compress.compare.scrollBack")}
            title={t("compress.compare.scrollBack")}
            tabIndex={-1}
            onClick={() => page(-1)}
          >
            <ChevronLeft size={16} />
          </button>
        )}
        <BatchListMenu items={items} view={view} t={t} actions={menuActions}>
          <div ref={rail} className="compare-rail" onScroll={updateEnds} data-testid="compare-rail">
            <div className="compare-rail-space" style={{ width: virtualizer.getTotalSize() }}>
              {virtualizer.getVirtualItems().map((cell) => (
                <div key={cell.key} className="compare-rail-cell" style={{ transform: `translateX(${cell.start}px)`, width: cardWidth }}>
                  {cell.index < items.length ? (
                    <ItemCard
                      item={items[cell.index]}
                      view={view}
                      t={t}
                      variant="rail"
                      running={running}
                      deferThumb={deferThumbs}
                      selected={cell.index === selectedIndex}
                      onSelect={select}
                      onRemove={onRemove}
                    />
                  ) : (
                    <AddTile label={t(view.texts.add)} disabled={running} onAdd={onAdd} className="add-tile-rail" />
                  )}
                </div>
              ))}
            </div>
          </div>
        </BatchListMenu>
        {ends.right && (
          <button
            type="button"
            className="rail-scroll is-right"
            aria-label={t("compress.compare.scrollForward")}
            title={t("compress.compare.scrollForward")}
            tabIndex={-1}
            onClick={() => page(1)}
          >
            <ChevronRight size={16} />
          </button>
        )}
      </div>
      {selected && <Viewer item={selected} t={t} />}
    </div>
  );
}
