// Single preview: the selected image fitted into the stage with the live watermark over it (or
// its written output once done), zoomable 1× to 4× and panned by dragging while zoomed.
import { Maximize, ZoomIn, ZoomOut } from "lucide-react";
import { useEffect, useRef, useState, type PointerEvent } from "react";
import { Tip } from "../../components/Tip";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { clamp, formatBytes, formatDimensions } from "../../lib/format";
import { BatchItemMenu, SizeDelta } from "../shared/batch";
import { useElementSize } from "../shared/useElementSize";
import { MarkedPicture } from "./preview";
import type { WatermarkItem } from "./state";
import { FormatBadges, WATERMARK_VIEW } from "./tool";

const STAGE_INSET = 40;
const ZOOMS = [1, 2, 3, 4] as const;

export function SingleViewer({ item, t }: { item: WatermarkItem; t: TranslateFn }) {
  const [stage, area] = useElementSize<HTMLDivElement>();
  const [natural, setNatural] = useState({ w: 0, h: 0 });
  const [zoom, setZoom] = useState(1);
  const [pan, setPan] = useState({ x: 0, y: 0 });
  const drag = useRef<{ x: number; y: number; panX: number; panY: number } | null>(null);
  useEffect(() => {
    setZoom(1);
    setPan({ x: 0, y: 0 });
    setNatural({ w: 0, h: 0 });
  }, [item.id]);

  const W = item.width || natural.w,
    H = item.height || natural.h;
  const fit = W > 0 && H > 0 ? Math.min((area.width - STAGE_INSET) / W, (area.height - STAGE_INSET) / H) : 0;
  const shownW = Math.max(0, W * fit),
    shownH = Math.max(0, H * fit);
  const limit = (shown: number, room: number) => Math.max(0, (shown * zoom - (room - STAGE_INSET)) / 2);
  const clampPan = (x: number, y: number) => ({
    x: clamp(x, -limit(shownW, area.width), limit(shownW, area.width)),
    y: clamp(y, -limit(shownH, area.height), limit(shownH, area.height)),
  });
  const setZoomLevel = (next: number) => {
    setZoom(next);
    if (next === 1) setPan({ x: 0, y: 0 });
  };
  const done = item.status === "done" && item.outputSrc;

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (zoom === 1 || event.button !== 0) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { x: event.clientX, y: event.clientY, panX: pan.x, panY: pan.y };
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const start = drag.current;
    if (!start) return;
    setPan(clampPan(start.panX + event.clientX - start.x, start.panY + event.clientY - start.y));
  };

  const index = ZOOMS.indexOf(zoom as (typeof ZOOMS)[number]);
  return (
    <BatchItemMenu item={item} view={WATERMARK_VIEW} t={t}>
      <div className="watermark-viewer" data-testid="watermark-viewer">
        <div
          ref={stage}
          className="watermark-stage checkerboard"
          data-zoom={zoom}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={() => (drag.current = null)}
          onDoubleClick={() => setZoomLevel(1)}
        >
          <MarkedPicture
            src={done ? item.outputSrc! : item.src}
            live={!done}
            width={W}
            height={H}
            onMeasured={setNatural}
            style={fit > 0 ? { width: shownW, height: shownH, transform: `translate(${pan.x}px, ${pan.y}px) scale(${zoom})` } : null}
          />
          <div className="watermark-zoom">
            <Tip label={t("toolbar.zoomOut")}>
              <button
                type="button"
                className="icon-button"
                aria-label={t("toolbar.zoomOut")}
                disabled={index <= 0}
                onClick={() => setZoomLevel(ZOOMS[Math.max(0, index - 1)])}
              >
                <ZoomOut size={14} />
              </button>
            </Tip>
            <Tip label={t("toolbar.fit")}>
              <button type="button" className="button is-small" data-action="zoom-fit" onClick={() => setZoomLevel(zoom === 1 ? 2 : 1)}>
                {zoom === 1 ? t("watermark.preview.fit") : `${zoom}×`}
              </button>
            </Tip>
            <Tip label={t("toolbar.zoomIn")}>
              <button
                type="button"
                className="icon-button"
                aria-label={t("toolbar.zoomIn")}
                disabled={index >= ZOOMS.length - 1}
                onClick={() => setZoomLevel(ZOOMS[Math.min(ZOOMS.length - 1, index + 1)])}
              >
                <ZoomIn size={14} />
              </button>
            </Tip>
            {zoom > 1 && (
              <Tip label={t("toolbar.fit")}>
                <button type="button" className="icon-button" aria-label={t("toolbar.fit")} onClick={() => setZoomLevel(1)}>
                  <Maximize size={14} />
                </button>
              </Tip>
            )}
          </div>
          {zoom > 1 && <span className="watermark-zoom-hint">{t("watermark.preview.zoomedHint")}</span>}
        </div>
        <div className="watermark-info" data-testid="watermark-info">
          <span className="watermark-info-name" title={item.name}>
            {item.name}
          </span>
          <span>{W > 0 && H > 0 ? formatDimensions(W, H) : "—"}</span>
          <FormatBadges item={item} />
          <span className="badge">{t(done ? "watermark.preview.savedBadge" : "watermark.preview.liveBadge")}</span>
          {item.status === "running" ? (
            <span>{t("watermark.status.running")}</span>
          ) : item.status === "error" ? (
            <span className="is-error">{item.error}</span>
          ) : done && item.bytesOut !== null ? (
            <span>
              {formatBytes(item.sizeBytes)} → {formatBytes(item.bytesOut)} <SizeDelta before={item.sizeBytes} after={item.bytesOut} t={t} />
            </span>
          ) : (
            <span>{formatBytes(item.sizeBytes)}</span>
          )}
        </div>
      </div>
    </BatchItemMenu>
  );
}
