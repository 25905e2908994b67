// The inspect dialog: one item's preview at a comfortable size, with the live mark (or its written
// output once done). It follows the list: an item removed or a list cleared closes it.
import { ZoomIn } from "lucide-react";
import { createContext, useContext, useEffect, useState, type MouseEvent } from "react";
import { Tip } from "../../components/Tip";
import { Modal } from "../../components/Modal";
import { useI18n, type TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, formatDimensions } from "../../lib/format";
import { useElementSize } from "../shared/useElementSize";
import { CoverOverlay, MarkedPicture } from "./preview";
import type { WatermarkItem } from "./state";

/** Opens the inspect dialog on an item; given by the workspace to the cards and rows. */
export const InspectContext = createContext<(id: string) => void>(() => {});

/** The id of the inspected item, or null once that item has left the list. */
export function useInspected(items: readonly WatermarkItem[]) {
  const [id, setId] = useState<string | null>(null);
  const item = id === null ? null : (items.find((entry) => entry.id === id) ?? null);
  useEffect(() => {
    if (id !== null && !item) setId(null);
  }, [id, item]);
  return { item, open: setId, close: () => setId(null) };
}

const isSaved = (item: WatermarkItem) => item.status === "done" && item.outputSrc !== null;

function Stage({ item }: { item: WatermarkItem }) {
  const [stage, area] = useElementSize<HTMLDivElement>();
  const [natural, setNatural] = useState({ w: 0, h: 0 });
  const W = item.width || natural.w,
    H = item.height || natural.h;
  const fit = W > 0 && H > 0 ? Math.min(area.width / W, area.height / H) : 0;
  const saved = isSaved(item);
  return (
    <div ref={stage} className="watermark-stage watermark-inspect-stage checkerboard" data-testid="inspect-stage">
      <MarkedPicture
        src={saved ? item.outputSrc! : item.src}
        live={!saved}
        width={W}
        height={H}
        onMeasured={setNatural}
        style={fit > 0 ? { width: W * fit, height: H * fit } : null}
      />
    </div>
  );
}

export function InspectDialog({ item, onClose, t }: { item: WatermarkItem | null; onClose: () => void; t: TranslateFn }) {
  if (!item) return null;
  const saved = isSaved(item);
  const bytes = item.status === "done" && item.bytesOut !== null ? item.bytesOut : item.sizeBytes;
  return (
    <Modal open onOpenChange={(open) => !open && onClose()} title={item.name} className="watermark-inspect">
      <div className="watermark-inspect-info" data-testid="inspect-info">
        {item.width > 0 && item.height > 0 && <span>{formatDimensions(item.width, item.height)}</span>}
        <span>{formatBytes(bytes)}</span>
        <span className="badge">{t(saved ? "watermark.preview.savedBadge" : "watermark.preview.liveBadge")}</span>
      </div>
      <Stage item={item} />
    </Modal>
  );
}

const stop = (event: MouseEvent) => event.stopPropagation();

/**
 * What lies over a grid card's or list row's thumbnail: the live mark until the output is
 * written, and the way into the inspect dialog (the whole square in a row, a zoom button on a card).
 */
export function ThumbPreview({ item, variant }: { item: WatermarkItem; variant: "grid" | "list" }) {
  const { t } = useI18n();
  const inspect = useContext(InspectContext);
  const live = !isSaved(item) && item.width > 0 && item.height > 0;
  const label = t("watermark.preview.zoom");
  const open = (event: MouseEvent) => {
    stop(event);
    inspect(item.id);
  };
  return (
    <>
      {live && <CoverOverlay width={item.width} height={item.height} />}
      {variant === "list" ? (
        <button
          type="button"
          className="watermark-row-preview"
          aria-label={label}
          data-action="inspect"
          onClick={open}
          onDoubleClick={stop}
        />
      ) : (
        <Tip label={label}>
          <button
            type="button"
            className="icon-button watermark-card-zoom"
            aria-label={label}
            data-action="inspect"
            onClick={open}
            onDoubleClick={stop}
          >
            <ZoomIn size={14} />
          </button>
        </Tip>
      )}
    </>
  );
}
