// The editing stage of the interactive tools: one image fitted into its pane, zoomed with an eased
// animation (the wheel about the pointer, buttons and keys about the centre) and panned with the
// Move tool, Space held or the middle button; pointer positions reach the tool in image pixels,
// and a brush cursor follows the pointer. Zoom and pan are written straight to the layer's
// transform each frame; the tool hears of the view only once it has been still for 90 ms.
// A bounded stage keeps its pan within half the drawn image and zooms about the centre only.
import clsx from "clsx";
import { useReducedMotion } from "motion/react";
import {
  forwardRef,
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useRef,
  useState,
  type PointerEvent as ReactPointerEvent,
  type ReactNode,
  type RefObject,
} from "react";
import { clamp } from "../../../lib/format";
import { isTextField, useShortcut } from "../hooks";
import { useElementSize } from "../useElementSize";
import {
  approach,
  boundPan,
  brushDiameter,
  fitScale,
  SETTLE_MS,
  toImage,
  visibleRect,
  wheelFactor,
  zoomAbout,
  zoomPercent,
  type Point,
  type Rect,
  type Size,
  type View,
} from "./geometry";

export interface StageHandle {
  zoomBy: (factor: number) => void; // about the centre
  reset: () => void; // zoom 1, no pan
}

export interface StageReport {
  fit: number;
  displayScale: number; // screen pixels per image pixel
  percent: number; // the zoom read-out
  rect: Rect | null; // the visible part of the image, in image pixels
}

// How a press began: the secondary button (or Alt with the primary one), where on screen, and
// whether on the companion pane.
export interface PressInfo {
  secondary: boolean;
  screen: Point;
  companion?: boolean;
}

// A stroke of the tool: `start` answers whether one began (the stage then follows the pointer).
export interface StrokeHandlers {
  start: (point: Point, press: PressInfo) => boolean;
  move: (point: Point, screen: Point) => void;
  end: () => void;
}

export interface EditingStageProps {
  active: boolean;
  image: Size;
  src: string;
  resetKey: string; // another image: the view starts afresh
  panTool: boolean;
  paintable: boolean;
  cursor: { radius: number; className: string } | null; // none: no brush cursor
  strokes: StrokeHandlers;
  overlay?: ReactNode; // over the image, at its size
  children?: ReactNode; // over the pane
  onReport?: (report: StageReport) => void;
  // The pointer over the image while no button is held (none when it leaves the pane).
  onHover?: (point: Point | null) => void;
  secondaryButton?: boolean; // the right button presses too (and opens no menu)
  mirror?: RefObject<HTMLDivElement | null>; // another layer of the image's size that follows the view
  // The pane holding the mirror: its wheel and pan presses drive the same view, and its primary
  // presses reach the tool's strokes (marked `companion`, which the tool may decline).
  companion?: RefObject<HTMLDivElement | null>;
  // The brush circle in the companion pane: solid where the pointer is, dashed in the other pane.
  companionCursor?: RefObject<HTMLDivElement | null>;
  bounded?: boolean;
  wheelRate?: number; // without Control; the wheel's own default otherwise
  className?: string;
}

const HOME: View = { zoom: 1, pan: { x: 0, y: 0 } };

// The newest preview replaces the one shown only once it has loaded (or failed), so the view
// never flashes empty or back to what was there before.
export function useShownPreview(src: string | null): string | null {
  const [shown, setShown] = useState<string | null>(src);
  useEffect(() => {
    if (!src) return setShown(null);
    const img = new Image();
    img.onload = img.onerror = () => setShown(src);
    img.src = src;
  }, [src]);
  return shown;
}

// A pane point in image pixels, held to the image: a press in the margin lands on its edge.
const onImage = (p: Point, image: Size): Point => ({ x: clamp(p.x, 0, image.width), y: clamp(p.y, 0, image.height) });
type Drag = { kind: "pan"; x0: number; y0: number; pan: Point } | { kind: "paint" } | null;

export const EditingStage = forwardRef<StageHandle, EditingStageProps>(function EditingStage(props, handle) {
  const { active, image, src, resetKey, panTool, paintable, cursor, strokes, onReport } = props;
  const reduced = useReducedMotion();
  const pane = useRef<HTMLDivElement | null>(null);
  const layer = useRef<HTMLDivElement | null>(null);
  const brush = useRef<HTMLDivElement | null>(null);
  const [measure, size] = useElementSize<HTMLDivElement>();
  const paneRef = useCallback((el: HTMLDivElement | null) => ((pane.current = el), measure(el)), [measure]);
  const dpr = typeof window === "undefined" ? 1 : window.devicePixelRatio || 1;
  const fit = fitScale(size, image);
  const current = useRef<View>(HOME);
  const target = useRef<View>(HOME);
  const frame = useRef<{ id: number; last: number } | null>(null);
  const settle = useRef<number | undefined>(undefined);
  const drag = useRef<Drag>(null);
  const [spaceHeld, setSpaceHeld] = useState(false);
  const [shown, setShown] = useState<View>(HOME); // the settled view, for what renders from it
  const panning = panTool || spaceHeld;
  const latest = useRef({ fit, onReport, strokes, cursor, mirror: props.mirror, panning, paintable, size, image });
  latest.current = { fit, onReport, strokes, cursor, mirror: props.mirror, panning, paintable, size, image };
  const bounded = props.bounded === true;
  const keep = useCallback((view: View): View => (bounded ? boundPan(view, latest.current.fit, latest.current.image) : view), [bounded]);

  const write = useCallback(() => {
    const { zoom, pan } = current.current;
    const transform = `translate(${pan.x}px, ${pan.y}px) scale(${zoom})`;
    if (layer.current) {
      layer.current.style.transform = transform;
      // Markers over the image undo the zoom with it, so they keep their size on screen.
      layer.current.style.setProperty("--stage-zoom", String(zoom));
    }
    const mirrored = latest.current.mirror?.current;
    if (mirrored) mirrored.style.transform = transform;
  }, []);

  const report = useCallback(() => {
    window.clearTimeout(settle.current);
    settle.current = window.setTimeout(() => {
      const view = current.current;
      const { fit: f, size: pane, image: img } = latest.current;
      setShown({ zoom: view.zoom, pan: { ...view.pan } });
      latest.current.onReport?.({
        fit: f,
        displayScale: f * view.zoom,
        percent: zoomPercent(f, view.zoom, dpr),
        rect: visibleRect(pane, img, f, view),
      });
    }, SETTLE_MS);
  }, [dpr]);

  const animate = useCallback(() => {
    if (reduced) {
      current.current = { zoom: target.current.zoom, pan: { ...target.current.pan } };
      write();
      report();
      return;
    }
    if (frame.current) return;
    const step = (now: number) => {
      const last = frame.current?.last ?? now;
      current.current = approach(current.current, target.current, now - last);
      write();
      const t = target.current;
      const done = current.current.zoom === t.zoom && current.current.pan.x === t.pan.x && current.current.pan.y === t.pan.y;
      if (done) {
        frame.current = null;
        report();
      } else frame.current = { id: requestAnimationFrame(step), last: now };
    };
    frame.current = { id: requestAnimationFrame(step), last: performance.now() };
  }, [reduced, report, write]);

  useEffect(() => () => (frame.current && cancelAnimationFrame(frame.current.id), window.clearTimeout(settle.current)), []);

  // Another image, or another pane size: the view starts afresh or is reported again.
  useLayoutEffect(() => {
    if (frame.current) (cancelAnimationFrame(frame.current.id), (frame.current = null));
    current.current = HOME;
    target.current = HOME;
    write();
    report();
  }, [resetKey, write, report]);
  useEffect(() => report(), [size.width, size.height, image.width, image.height, report]);

  useImperativeHandle(
    handle,
    () => ({
      zoomBy: (factor) => {
        target.current = keep(zoomAbout(target.current, factor, latest.current.fit, dpr));
        animate();
      },
      reset: () => {
        target.current = HOME;
        animate();
      },
    }),
    [animate, dpr, keep],
  );

  // The wheel zooms about the pointer (a bounded stage about the centre); a listener of our own,
  // since a passive one cannot keep the page from scrolling. The companion pane has the same size,
  // so its pointer maps the same way.
  const companion = props.companion;
  const wheelRate = props.wheelRate;
  useEffect(() => {
    const panes = [pane.current, companion?.current].filter((el): el is HTMLDivElement => !!el);
    const onWheel = (event: WheelEvent) => {
      if (event.deltaY === 0) return;
      event.preventDefault();
      const rect = (event.currentTarget as HTMLElement).getBoundingClientRect();
      const about = bounded
        ? { x: 0, y: 0 }
        : { x: event.clientX - rect.left - rect.width / 2, y: event.clientY - rect.top - rect.height / 2 };
      const factor = wheelFactor(event.deltaY, event.deltaMode, event.ctrlKey || event.metaKey, wheelRate);
      target.current = keep(zoomAbout(target.current, factor, latest.current.fit, dpr, about));
      animate();
    };
    for (const el of panes) el.addEventListener("wheel", onWheel, { passive: false });
    return () => panes.forEach((el) => el.removeEventListener("wheel", onWheel));
  }, [animate, dpr, size.width, companion, bounded, keep, wheelRate]);

  const beginPan = (x0: number, y0: number) => {
    drag.current = { kind: "pan", x0, y0, pan: { ...target.current.pan } };
  };
  // Follows the pointer directly: no easing while the hand holds the image.
  const followPan = (clientX: number, clientY: number): boolean => {
    const d = drag.current;
    if (d?.kind !== "pan") return false;
    target.current = keep({ zoom: target.current.zoom, pan: { x: d.pan.x + clientX - d.x0, y: d.pan.y + clientY - d.y0 } });
    current.current = { zoom: current.current.zoom, pan: { ...target.current.pan } };
    write();
    report();
    return true;
  };
  // The pointer's offset inside a pane, and the image pixel under it.
  const offsetIn = (el: HTMLElement, clientX: number, clientY: number): Point => {
    const rect = el.getBoundingClientRect();
    return { x: clientX - rect.left, y: clientY - rect.top };
  };
  const toPixel = (p: Point): Point =>
    onImage(toImage(p, latest.current.size, latest.current.image, latest.current.fit, current.current), latest.current.image);

  // The brush circle at `p` in the pane the pointer is over (`inCompanion`), and the same place,
  // dashed and faint, in the other; hidden without a point, a brush or while panning.
  const placeBrush = (p: Point | null, inCompanion: boolean) => {
    const c = latest.current.cursor;
    const echo = props.companionCursor?.current ?? null;
    const els = [brush.current, echo];
    if (!p || !c || latest.current.panning || drag.current?.kind === "pan") {
      for (const el of els) if (el) el.style.display = "none";
      return;
    }
    const d = brushDiameter(c.radius, latest.current.fit * current.current.zoom);
    for (const el of els) {
      if (!el) continue;
      el.style.display = "block";
      el.style.width = el.style.height = `${d}px`;
      el.style.transform = `translate(${p.x - d / 2}px, ${p.y - d / 2}px)`;
      el.classList.toggle("is-echo", (el === echo) !== inCompanion);
    }
  };

  const strokeEnd = () => {
    const d = drag.current;
    drag.current = null;
    if (d?.kind === "paint") latest.current.strokes.end();
  };
  const pointers = useRef({ beginPan, followPan, offsetIn, toPixel, placeBrush, strokeEnd });
  pointers.current = { beginPan, followPan, offsetIn, toPixel, placeBrush, strokeEnd };

  // The companion pane pans (the Move tool, Space held or the middle button) and passes primary
  // presses to the tool's strokes.
  useEffect(() => {
    const el = companion?.current;
    if (!el) return;
    const capture = (event: PointerEvent) => {
      try {
        el.setPointerCapture(event.pointerId);
      } catch {
        // a synthetic pointer: events still arrive over the pane
      }
    };
    const onDown = (event: PointerEvent) => {
      const on = pointers.current;
      if (event.button === 1 || (event.button === 0 && latest.current.panning)) {
        event.preventDefault();
        capture(event);
        on.beginPan(event.clientX, event.clientY);
        on.placeBrush(null, true);
        return;
      }
      if (event.button !== 0 || !latest.current.paintable) return;
      const press = { secondary: event.altKey, screen: { x: event.clientX, y: event.clientY }, companion: true };
      if (!latest.current.strokes.start(on.toPixel(on.offsetIn(el, event.clientX, event.clientY)), press)) return;
      capture(event);
      drag.current = { kind: "paint" };
    };
    const onMove = (event: PointerEvent) => {
      const on = pointers.current;
      if (on.followPan(event.clientX, event.clientY)) return;
      const p = on.offsetIn(el, event.clientX, event.clientY);
      on.placeBrush(p, true);
      if (drag.current?.kind === "paint") latest.current.strokes.move(on.toPixel(p), { x: event.clientX, y: event.clientY });
    };
    const onUp = () => (drag.current?.kind === "pan" ? (drag.current = null) : pointers.current.strokeEnd());
    const onLeave = () => drag.current === null && pointers.current.placeBrush(null, true);
    const onAux = (event: MouseEvent) => event.preventDefault();
    const listeners: [string, (event: never) => void][] = [
      ["pointerdown", onDown],
      ["pointermove", onMove],
      ["pointerup", onUp],
      ["pointercancel", onUp],
      ["pointerleave", onLeave],
      ["auxclick", onAux],
    ];
    for (const [type, on] of listeners) el.addEventListener(type, on as EventListener);
    return () => listeners.forEach(([type, on]) => el.removeEventListener(type, on as EventListener));
  }, [companion, size.width]);

  // The hand shows over the companion pane too, and the brush circle goes while the hand is out.
  useEffect(() => {
    companion?.current?.classList.toggle("is-panning", panning);
    if (panning) pointers.current.placeBrush(null, false);
  }, [companion, panning]);

  useShortcut(
    active,
    (event) => {
      if (event.key !== " " || isTextField(event.target)) return;
      event.preventDefault();
      setSpaceHeld(true);
    },
    (event) => event.key === " " && setSpaceHeld(false),
  );

  const offset = (event: ReactPointerEvent): Point => offsetIn(pane.current!, event.clientX, event.clientY);
  const imagePoint = (event: ReactPointerEvent): Point => onImage(toImage(offset(event), size, image, fit, current.current), image);
  const moveBrush = (event: ReactPointerEvent | null) => placeBrush(event && offset(event), false);

  const capture = (event: ReactPointerEvent<HTMLDivElement>) => {
    try {
      event.currentTarget.setPointerCapture(event.pointerId);
    } catch {
      // a pointer the browser does not know (a synthetic one): events still arrive over the pane
    }
  };
  const onDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button === 1 || (event.button === 0 && panning)) {
      event.preventDefault();
      capture(event);
      beginPan(event.clientX, event.clientY);
      moveBrush(null);
      return;
    }
    const secondary = event.button === 2 && props.secondaryButton === true;
    if ((event.button !== 0 && !secondary) || !paintable) return;
    const press = { secondary: secondary || event.altKey, screen: { x: event.clientX, y: event.clientY } };
    if (!latest.current.strokes.start(imagePoint(event), press)) return;
    capture(event);
    drag.current = { kind: "paint" };
  };
  const onMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (followPan(event.clientX, event.clientY)) return;
    const d = drag.current;
    moveBrush(event);
    if (d?.kind === "paint") latest.current.strokes.move(imagePoint(event), { x: event.clientX, y: event.clientY });
    else if (event.buttons === 0) props.onHover?.(imagePoint(event));
  };
  const onUp = strokeEnd;

  const box = { width: image.width * fit, height: image.height * fit };
  return (
    <div
      ref={paneRef}
      className={clsx("editing-stage", panning && "is-panning", props.className)}
      data-testid="editing-stage"
      data-zoom={shown.zoom.toFixed(3)}
      onPointerDown={onDown}
      onPointerMove={onMove}
      onPointerUp={onUp}
      onPointerCancel={onUp}
      onPointerLeave={() => drag.current === null && (moveBrush(null), props.onHover?.(null))}
      onAuxClick={(event) => event.preventDefault()}
      onContextMenu={props.secondaryButton ? (event) => event.preventDefault() : undefined}
    >
      {image.width > 0 && (
        <div
          ref={layer}
          className="editing-stage-layer"
          style={{ width: box.width, height: box.height, marginLeft: -box.width / 2, marginTop: -box.height / 2 }}
        >
          <img src={src} alt="" draggable={false} className="editing-stage-image" data-testid="stage-image" />
          {props.overlay}
        </div>
      )}
      {cursor && <div ref={brush} className={clsx("editing-stage-brush", cursor.className)} aria-hidden />}
      {props.children}
    </div>
  );
});
