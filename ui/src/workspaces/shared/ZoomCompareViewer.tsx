// The zoomable before/after viewer of the AI tools: source and result drawn into one fitted box,
// split by a divider (source left of it, result right of it), zoomed in steps to 4× and panned
// by dragging while zoomed. With `fill` both pictures fill the stage instead, kept in proportion
// over a checkerboard stage. The view state belongs to the item shown and starts afresh on another.
import { Maximize, ZoomIn, ZoomOut } from "lucide-react";
import { AnimatePresence, motion, useReducedMotion } from "motion/react";
import { useCallback, useEffect, useRef, useState, type PointerEvent, type ReactNode } from "react";
import { Tip } from "../../components/Tip";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { clamp } from "../../lib/format";
import { useElementSize } from "./useElementSize";
import { CompareDivider } from "./CompareDivider";
import { clampFillPan, clampPan, fitBox, zoomIn, zoomOut, type Pan, type Size } from "./zoomView";

export interface ZoomCompareProps {
  itemId: string;
  src: string;
  resultSrc: string | null; // null: nothing to compare yet
  width: number; // the item's size; 0 until known (the source's natural size is used then)
  height: number;
  sourceAlpha: boolean; // a checkerboard behind the source
  fill?: boolean; // the pictures fill the stage (no fitted box) over a checkerboard
  originalLabel: ReactNode;
  resultLabel: ReactNode;
  foot: ReactNode; // the line under the stage while there is no result
  t: TranslateFn;
}

type Drag = { kind: "pan"; x0: number; y0: number; pan: Pan } | { kind: "divider" } | null;

export function ZoomCompareViewer(props: ZoomCompareProps) {
  const { itemId, src, resultSrc, sourceAlpha, t, fill = false } = props;
  const reduced = useReducedMotion();
  const stage = useRef<HTMLDivElement | null>(null);
  const [measure, size] = useElementSize<HTMLDivElement>();
  const stageRef = useCallback(
    (el: HTMLDivElement | null) => {
      stage.current = el;
      measure(el);
    },
    [measure],
  );
  const [natural, setNatural] = useState<Size>({ width: 0, height: 0 });
  const [position, setPosition] = useState(50);
  const [zoom, setZoomState] = useState(1);
  const [pan, setPan] = useState<Pan>({ x: 0, y: 0 });
  const drag = useRef<Drag>(null);
  useEffect(() => {
    (setPosition(50), setZoomState(1), setPan({ x: 0, y: 0 }), setNatural({ width: 0, height: 0 }));
  }, [itemId]);

  const image = props.width > 0 && props.height > 0 ? { width: props.width, height: props.height } : natural;
  const box = fill ? null : fitBox(size, image);
  const zoomed = zoom > 1;
  const limit = (p: Pan, z: number) => (fill ? clampFillPan(p, z, size) : clampPan(p, z, box, size));
  const setZoom = (next: number) => {
    const z = clamp(next, 1, 4);
    setZoomState(z);
    setPan((p) => limit(p, z));
  };

  const follow = (event: PointerEvent) => {
    const rect = stage.current?.getBoundingClientRect();
    if (!rect || rect.width === 0) return;
    setPosition(clamp(((event.clientX - rect.left) / rect.width) * 100, 0, 100));
  };
  const onDown = (event: PointerEvent<HTMLDivElement>) => {
    if (!resultSrc || event.button !== 0) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    const onHandle = (event.target as HTMLElement).closest(".compare-divider") !== null;
    if (!onHandle && zoomed) {
      drag.current = { kind: "pan", x0: event.clientX, y0: event.clientY, pan };
      return;
    }
    drag.current = { kind: "divider" };
    if (!onHandle) follow(event);
  };
  const onMove = (event: PointerEvent<HTMLDivElement>) => {
    const d = drag.current;
    if (!d || !event.currentTarget.hasPointerCapture(event.pointerId)) return;
    if (d.kind === "divider") follow(event);
    else setPan(limit({ x: d.pan.x + event.clientX - d.x0, y: d.pan.y + event.clientY - d.y0 }, zoom));
  };
  const onUp = () => {
    drag.current = null;
  };

  const boxStyle = fill
    ? { inset: 0, transform: `translate(${pan.x}px, ${pan.y}px) scale(${zoom})` }
    : box
      ? {
          width: box.width,
          height: box.height,
          left: `calc(50% - ${box.width / 2}px)`,
          top: `calc(50% - ${box.height / 2}px)`,
          transform: `translate(${pan.x}px, ${pan.y}px) scale(${zoom})`,
        }
      : { inset: 16 };
  const picture = (url: string, checker: boolean, onLoad?: (img: HTMLImageElement) => void) => (
    <div className={`zoom-compare-box${checker && !fill ? " checkerboard" : ""}`} style={boxStyle}>
      <img
        className="compare-image"
        src={url}
        alt=""
        draggable={false}
        decoding="async"
        onLoad={onLoad ? (e) => onLoad(e.currentTarget) : undefined}
      />
    </div>
  );

  return (
    <div className={`compare-viewer zoom-compare${fill ? " is-fill" : ""}`} data-testid="zoom-compare">
      <div
        ref={stageRef}
        className={`compare-stage zoom-compare-stage${fill ? " checkerboard" : ""}${zoomed ? " is-zoomed" : ""}`}
        data-testid="zoom-stage"
        onPointerDown={onDown}
        onPointerMove={onMove}
        onPointerUp={onUp}
        onPointerCancel={onUp}
        onDoubleClick={
          resultSrc
            ? () => {
                setPosition(50);
                if (zoomed) setZoom(1);
              }
            : undefined
        }
      >
        <AnimatePresence initial={false}>
          <motion.div
            key={itemId}
            className="zoom-compare-layers"
            initial={{ opacity: 0, scale: reduced ? 1 : 0.985 }}
            animate={{ opacity: 1, scale: 1 }}
            exit={{ opacity: 0 }}
            transition={{ duration: reduced ? 0.12 : 0.2 }}
          >
            <div className="zoom-compare-layer" style={resultSrc ? { clipPath: `inset(0 ${100 - position}% 0 0)` } : undefined}>
              {picture(src, sourceAlpha, (img) => setNatural({ width: img.naturalWidth, height: img.naturalHeight }))}
            </div>
            {resultSrc && (
              <div className="zoom-compare-layer" style={{ clipPath: `inset(0 0 0 ${position}%)` }} data-testid="zoom-result">
                {picture(resultSrc, true)}
              </div>
            )}
          </motion.div>
        </AnimatePresence>
        {resultSrc && <CompareDivider position={position} label={t("compress.compare.handle")} onMove={setPosition} />}
        {/* At the bottom right, clear of the corner labels; its presses and double clicks are its own, not the stage's. */}
        {resultSrc && (
          <div
            className="zoom-compare-tools"
            role="toolbar"
            onPointerDown={(event) => event.stopPropagation()}
            onDoubleClick={(event) => event.stopPropagation()}
          >
            <button
              type="button"
              className="icon-button"
              aria-label={t("toolbar.zoomOut")}
              disabled={zoom <= 1}
              onClick={() => setZoom(zoomOut(zoom))}
            >
              <ZoomOut size={14} />
            </button>
            <button type="button" className="button is-small" data-testid="zoom-level" onClick={() => setZoom(zoomed ? 1 : 2)}>
              {zoomed ? `${zoom}×` : t("upscale.compare.fit")}
            </button>
            <button
              type="button"
              className="icon-button"
              aria-label={t("toolbar.zoomIn")}
              disabled={zoom >= 4}
              onClick={() => setZoom(zoomIn(zoom))}
            >
              <ZoomIn size={14} />
            </button>
            {zoomed && (
              <Tip label={t("toolbar.fit")}>
                <button type="button" className="icon-button" aria-label={t("toolbar.fit")} onClick={() => setZoom(1)}>
                  <Maximize size={14} />
                </button>
              </Tip>
            )}
          </div>
        )}
        <span className="compare-label is-left">{props.originalLabel}</span>
        <span className="compare-label is-right">{props.resultLabel}</span>
      </div>
      <div className="compare-foot" data-testid="compare-foot">
        {resultSrc ? t(zoomed ? "upscale.compare.zoomedHint" : "compress.compare.hint") : props.foot}
      </div>
    </div>
  );
}
