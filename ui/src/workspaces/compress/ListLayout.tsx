// List: one row per image with its sizes, saving and time; only the rows in view are drawn.
import { useVirtualizer } from "@tanstack/react-virtual";
import clsx from "clsx";
import { memo, useRef } from "react";
import { Tip } from "../../components/Tip";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, formatDimensions, formatElapsed } from "../../lib/format";
import { FormatBadge, RemoveButton } from "../shared/controls";
import { Thumbnail } from "../shared/Thumbnail";
import { noteRender } from "../shared/probes";
import type { LayoutProps } from "./GridLayout";
import { CompressListMenu, SizeDelta, StatusMark } from "./parts";
import type { CompressItem } from "./state";

const ROW_HEIGHT = 48;

const Row = memo(function Row({ item, t, running, onRemove, top }: {
  item: CompressItem; t: TranslateFn; running: boolean; onRemove: (id: string) => void; top: number;
}) {
  noteRender(item.id);
  const done = item.status === "done" && item.bytesOut !== null;
  const time = done && item.elapsedMs !== null ? formatElapsed(item.elapsedMs) : item.status === "running" ? "…" : "—";
  return (
    <div className={clsx("batch-row", `is-${item.status}`)} role="row" style={{ transform: `translateY(${top}px)` }}
      data-item-id={item.id} data-status={item.status} data-name={item.name}>
      <div role="cell" className="batch-cell-name">
        <span className="batch-row-thumb"><Thumbnail src={item.src} maxEdge={96} /><StatusMark item={item} t={t} /></span>
        <Tip lazy label={item.name}><span className="batch-row-name">{item.name}</span></Tip>
      </div>
      <div role="cell" className="is-mono">{item.width > 0 && item.height > 0 ? formatDimensions(item.width, item.height) : "—"}</div>
      <div role="cell"><FormatBadge format={item.format} /></div>
      <div role="cell" className="is-mono">{formatBytes(item.sizeBytes)}</div>
      <div role="cell" className="is-mono" data-cell="compressed">
        {item.status === "error"
          ? <Tip lazy label={item.error ?? ""}><span className="is-error">{t("compress.status.error")}</span></Tip>
          : done ? formatBytes(item.bytesOut!) : "—"}
      </div>
      <div role="cell" data-cell="saved">{done ? <SizeDelta before={item.sizeBytes} after={item.bytesOut!} t={t} /> : "—"}</div>
      <div role="cell" className="is-mono" data-cell="time">{time}</div>
      <div role="cell" className="batch-cell-remove">
        <RemoveButton label={t("compress.removeFromList", { name: item.name })} tooltip={t("compress.removeTooltip")}
          disabled={running} onRemove={() => onRemove(item.id)} />
      </div>
    </div>
  );
});

export function ListLayout({ items, t, running, onRemove }: LayoutProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: items.length, getScrollElement: () => scroller.current, estimateSize: () => ROW_HEIGHT, overscan: 4,
  });
  const columns = ["name", "dims", "format", "original", "compressed", "saved", "elapsed"] as const;
  return (
    <div className="batch-table" role="table">
      <div className="batch-row batch-head" role="row">
        {columns.map((column) => <div key={column} role="columnheader">{t(`compress.col.${column}`)}</div>)}
        <div role="columnheader" />
      </div>
      <CompressListMenu items={items} t={t}>
        <div ref={scroller} className="batch-table-scroll" data-testid="list-scroll">
          <div className="batch-table-space" style={{ height: virtualizer.getTotalSize() }} role="rowgroup">
            {virtualizer.getVirtualItems().map((row) => {
              const item = items[row.index];
              return <Row key={item.id} item={item} t={t} running={running} onRemove={onRemove} top={row.start} />;
            })}
          </div>
        </div>
      </CompressListMenu>
    </div>
  );
}
