// The canvas layout's view of the selected item: the output canvas fitted into the stage and
// drawn live (on the GPU, else as a placed picture), the product moved by dragging (snapping to
// the centre, with a guide) and sized from its corners, zoom and pan, and the preparation's
// overlays.
import { Download, Loader2, Maximize, RotateCcw, ZoomIn, ZoomOut } from "lucide-react";
import { createContext, useCallback, useContext, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { desktop } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { useElementSize } from "../shared/useElementSize";
import { LiveRenderer, fallbackShadow, type LiveScene } from "./liveCanvas";
import { clampPan, fitCanvasBox, movedOffset, resizedRatio, zoomIn, zoomOut } from "./stage";
import { canvasSizeOf, cropSizeOf, isModified, placementOf, ratioOf, type WhiteBgItem, type WhiteBgParams } from "./state";
import { formatPercent } from "../../lib/format";

export interface Framing {
  contentRatio?: number;
  offsetX?: number;
  offsetY?: number;
}

export interface StageContextValue {
  params: WhiteBgParams;
  running: boolean;
  modelReady: boolean;
  itemCount: number;
  onFraming: (id: string, framing: Framing, resetRatio?: boolean) => void;
  onApplyAll: (item: WhiteBgItem) => void;
  onRetry: (item: WhiteBgItem) => void;
  onDownload: () => void;
}

export const StageContext = createContext<StageContextValue | null>(null);

type Drag =
  | { kind: "move"; x: number; y: number; offsetX: number; offsetY: number }
  | { kind: "resize"; cx: number; cy: number; d0: number; ratio: number }
  | { kind: "pan"; x: number; y: number; pan: { x: number; y: number } };

const CORNERS = ["nw", "ne", "sw", "se"] as const;

// Stable at module level, so the layout keeps one stage (and its GPU context) across renders.
export function StageViewer({ item, t }: { item: WhiteBgItem; t: TranslateFn }) {
  const context = useContext(StageContext);
  return context ? <StudioStage item={item} t={t} {...context} /> : null;
}

function useLiveCanvas(src: string | null) {
  const canvas = useRef<HTMLCanvasElement | null>(null);
  const renderer = useRef<LiveRenderer | null>(null);
  const [gpu, setGpu] = useState<boolean | null>(null);
  const [loaded, setLoaded] = useState<string | null>(null);
  const attach = useCallback((element: HTMLCanvasElement | null) => {
    if (element === canvas.current) return;
    renderer.current?.dispose();
    canvas.current = element;
    renderer.current = element ? LiveRenderer.create(element) : null;
    if (element) setGpu(renderer.current !== null);
    setLoaded(null);
  }, []);
  useEffect(() => {
    if (!src || !renderer.current) return;
    let live = true;
    const image = new Image();
    image.crossOrigin = "anonymous";
    image.onload = () => {
      if (!live || !renderer.current) return;
      renderer.current.setImage(image);
      setLoaded(src);
    };
    image.src = src;
    return () => {
      live = false;
    };
  }, [src, gpu]);
  useEffect(() => () => renderer.current?.dispose(), []);
  return { attach, renderer, gpu, ready: loaded !== null && loaded === src };
}

function StudioStage({
  item,
  t,
  params,
  running,
  modelReady,
  itemCount,
  onFraming,
  onApplyAll,
  onRetry,
  onDownload,
}: StageContextValue & { item: WhiteBgItem; t: TranslateFn }) {
  const [stageRef, stage] = useElementSize<HTMLDivElement>();
  const [zoom, setZoom] = useState(1);
  const [pan, setPan] = useState({ x: 0, y: 0 });
  const [drag, setDrag] = useState<Drag | null>(null);
  const [snapped, setSnapped] = useState({ x: false, y: false });
  const canvasSize = canvasSizeOf(params.canvasPreset, item);
  const box = fitCanvasBox(stage, canvasSize);
  const ratio = ratioOf(item, params);
  const placement = placementOf(canvasSize, cropSizeOf(item), ratio, item.offsetX, item.offsetY);
  const prepared = item.prepareStatus === "ready" && item.cutoutPreviewSrc !== null;
  const live = useLiveCanvas(prepared && box ? item.cutoutPreviewSrc : null);
  const dpr = Math.min(window.devicePixelRatio || 1, 2);
  const pixels = box ? { width: Math.max(1, Math.round(box.width * dpr)), height: Math.max(1, Math.round(box.height * dpr)) } : null;
  const scene: LiveScene = { canvasWidth: canvasSize.width, canvasHeight: canvasSize.height, placement, ...params };
  const sceneKey = JSON.stringify([scene, pixels, live.ready]);

  useEffect(() => {
    if (!live.ready || !live.renderer.current) return;
    const frame = requestAnimationFrame(() => live.renderer.current?.draw(scene));
    return () => cancelAnimationFrame(frame);
    // The scene's value is in its key.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [sceneKey]);
  useEffect(() => {
    setZoom(1);
    setPan({ x: 0, y: 0 });
  }, [item.id]);

  const shown = box ? { width: box.width * zoom, height: box.height * zoom } : { width: 1, height: 1 };
  const movable = prepared && !running;
  const onProductDown = (event: ReactPointerEvent) => {
    if (!movable) return;
    event.stopPropagation();
    event.currentTarget.setPointerCapture(event.pointerId);
    setDrag({ kind: "move", x: event.clientX, y: event.clientY, offsetX: item.offsetX, offsetY: item.offsetY });
  };
  const onCornerDown = (event: ReactPointerEvent) => {
    if (!movable) return;
    event.stopPropagation();
    const product = (event.currentTarget.parentElement as HTMLElement).getBoundingClientRect();
    const cx = product.left + product.width / 2,
      cy = product.top + product.height / 2;
    (event.currentTarget.parentElement as HTMLElement).setPointerCapture(event.pointerId);
    setDrag({ kind: "resize", cx, cy, d0: Math.hypot(event.clientX - cx, event.clientY - cy), ratio });
  };
  const onMove = (event: ReactPointerEvent) => {
    if (!drag) return;
    if (drag.kind === "move") {
      const x = movedOffset(drag.offsetX, event.clientX - drag.x, shown.width);
      const y = movedOffset(drag.offsetY, event.clientY - drag.y, shown.height);
      setSnapped({ x: x.snapped, y: y.snapped });
      onFraming(item.id, { offsetX: x.value, offsetY: y.value });
    } else if (drag.kind === "resize") {
      onFraming(item.id, { contentRatio: resizedRatio(drag.ratio, drag.d0, Math.hypot(event.clientX - drag.cx, event.clientY - drag.cy)) });
    } else if (box) {
      setPan(clampPan({ x: drag.pan.x + event.clientX - drag.x, y: drag.pan.y + event.clientY - drag.y }, zoom, box, stage));
    }
  };
  const endDrag = () => {
    setDrag(null);
    setSnapped({ x: false, y: false });
  };
  const setZoomTo = (next: number) => {
    setZoom(next);
    if (box) setPan((p) => clampPan(p, next, box, stage));
  };
  const modified = isModified(item, params);
  const percent = (v: number) => `${v * 100}%`;

  return (
    <div className="studio" data-testid="studio">
      <div
        ref={stageRef}
        className="studio-stage"
        data-testid="studio-stage"
        onPointerDown={(event) => {
          if (zoom > 1) {
            event.currentTarget.setPointerCapture(event.pointerId);
            setDrag({ kind: "pan", x: event.clientX, y: event.clientY, pan });
          }
        }}
        onPointerMove={onMove}
        onPointerUp={endDrag}
        onPointerCancel={endDrag}
        onDoubleClick={() => setZoomTo(1)}
      >
        {box && (
          <div
            className="studio-canvas"
            data-testid="studio-canvas"
            data-renderer={prepared ? (live.gpu === false ? "fallback" : "gpu") : undefined}
            data-drawn={live.ready || (prepared && live.gpu === false) ? "true" : undefined}
            style={{
              width: box.width,
              height: box.height,
              background: params.backgroundColor,
              transform: `translate(${pan.x}px, ${pan.y}px) scale(${zoom})`,
            }}
          >
            {!prepared && item.src && (
              <img
                className="studio-source"
                src={item.src}
                alt=""
                style={{ opacity: item.prepareStatus === "preparing" ? 0.45 : 0.8 }}
                draggable={false}
              />
            )}
            {prepared && live.gpu !== false && (
              <canvas ref={live.attach} className="studio-live" width={pixels?.width} height={pixels?.height} data-testid="live-canvas" />
            )}
            {prepared && live.gpu === false && (
              <img
                className="studio-fallback"
                src={item.cutoutPreviewSrc!}
                alt=""
                draggable={false}
                data-testid="fallback-image"
                style={{
                  left: percent(placement.x),
                  top: percent(placement.y),
                  width: percent(placement.w),
                  height: percent(placement.h),
                  filter: fallbackShadow(params),
                }}
              />
            )}
            {snapped.x && <div className="studio-guide is-vertical" data-testid="guide-x" />}
            {snapped.y && <div className="studio-guide is-horizontal" data-testid="guide-y" />}
            {prepared && (
              <div
                className={drag && drag.kind !== "pan" ? "studio-product is-active" : "studio-product"}
                data-testid="studio-product"
                style={{ left: percent(placement.x), top: percent(placement.y), width: percent(placement.w), height: percent(placement.h) }}
                onPointerDown={onProductDown}
                onDoubleClick={(event) => {
                  event.stopPropagation();
                  if (movable) onFraming(item.id, { offsetX: 0, offsetY: 0 }, true);
                }}
              >
                {movable &&
                  CORNERS.map((corner) => (
                    <span
                      key={corner}
                      className={`studio-handle is-${corner}`}
                      aria-label={t("whiteBg.stage.resizeHandle")}
                      data-handle={corner}
                      onPointerDown={onCornerDown}
                    />
                  ))}
              </div>
            )}
          </div>
        )}
        <StageOverlay item={item} t={t} modelReady={modelReady} onRetry={onRetry} onDownload={onDownload} />
      </div>
      {/* Below the stage, where it never covers the canvas or its border; its row kept while
          hidden, so the stage's size (and the product's place) does not change with it. */}
      <p className="studio-hint" hidden={!((!desktop || modelReady) && item.prepareStatus === "ready")}>
        {t("whiteBg.stage.dragHint")}
      </p>
      <footer className="studio-foot">
        <span className="is-mono" data-testid="studio-size">
          {canvasSize.width} × {canvasSize.height} · {formatPercent(ratio * 100)}
        </span>
        {modified && (
          <button
            type="button"
            className="button is-small"
            disabled={running}
            onClick={() => onFraming(item.id, { offsetX: 0, offsetY: 0 }, true)}
            data-action="center"
          >
            <RotateCcw size={13} /> {t("whiteBg.stage.centerReset")}
          </button>
        )}
        {modified && itemCount > 1 && (
          <button type="button" className="button is-small" disabled={running} onClick={() => onApplyAll(item)} data-action="apply-all">
            {t("whiteBg.stage.applyAllFraming")}
          </button>
        )}
        {prepared && (
          <span className="studio-zoom">
            <button
              type="button"
              className="icon-button"
              aria-label={t("toolbar.zoomOut")}
              title={t("toolbar.zoomOut")}
              disabled={zoom <= 1}
              onClick={() => setZoomTo(zoomOut(zoom))}
            >
              <ZoomOut size={14} />
            </button>
            <button type="button" className="button is-small" onClick={() => setZoomTo(zoom === 1 ? 1.5 : 1)} data-action="zoom">
              {zoom === 1 ? t("upscale.compare.fit") : `${zoom}×`}
            </button>
            <button
              type="button"
              className="icon-button"
              aria-label={t("toolbar.zoomIn")}
              title={t("toolbar.zoomIn")}
              disabled={zoom >= 3}
              onClick={() => setZoomTo(zoomIn(zoom))}
            >
              <ZoomIn size={14} />
            </button>
            <button type="button" className="icon-button" aria-label={t("upscale.compare.fit")} onClick={() => setZoomTo(1)}>
              <Maximize size={14} />
            </button>
          </span>
        )}
      </footer>
    </div>
  );
}

function StageOverlay({
  item,
  t,
  modelReady,
  onRetry,
  onDownload,
}: {
  item: WhiteBgItem;
  t: TranslateFn;
  modelReady: boolean;
  onRetry: (item: WhiteBgItem) => void;
  onDownload: () => void;
}) {
  if (desktop && !modelReady)
    return (
      <div className="studio-overlay">
        <button type="button" className="button is-primary" onClick={onDownload} data-action="download-model">
          <Download size={14} /> {t("whiteBg.stage.downloadModelsHint")}
        </button>
      </div>
    );
  if (item.prepareStatus === "preparing")
    return (
      <div className="studio-overlay" data-testid="preparing">
        <Loader2 size={18} className="spin" /> {t("whiteBg.stage.preparingHint")}
      </div>
    );
  if (item.prepareStatus === "error" && item.format)
    return (
      <div className="studio-overlay is-error" data-testid="prepare-error">
        <span>{item.prepareError ?? t("whiteBg.error.failed")}</span>
        <button type="button" className="button is-small" onClick={() => onRetry(item)} data-action="retry">
          {t("whiteBg.stage.retry")}
        </button>
      </div>
    );
  return null;
}
