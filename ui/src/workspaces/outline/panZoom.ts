// The stage's zoom (fit, or 0.25 to 4) and pan: the keys, the wheel (with Command or Control it
// zooms, alone it pans a zoomed view) and dragging (a zoomed view, or any while Space is held).
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { isTextField, useShortcut } from "../shared/hooks";

export type Zoom = "fit" | number;
export interface Pan {
  x: number;
  y: number;
}
const CENTRED: Pan = { x: 0, y: 0 };

export const clampZoom = (z: number): number => Math.min(4, Math.max(0.25, Math.round(z * 1000) / 1000));
/** One wheel notch with Command or Control: up (negative delta) zooms in. */
export const wheelZoom = (scale: number, deltaY: number): number => clampZoom(deltaY < 0 ? scale * 1.12 : scale / 1.12);

export interface PanZoom {
  zoom: Zoom;
  scale: number; // the effective zoom
  pan: Pan;
  setZoom: (zoom: Zoom) => void; // "fit" also centres the view again
  pannable: boolean; // whether dragging now pans
  panning: boolean;
  onPointerDown: (event: ReactPointerEvent<HTMLElement>) => void;
}

/** `fit` is the fitted view's zoom; `element` the stage, which takes the wheel. */
export function usePanZoom(active: boolean, fit: number, element: HTMLElement | null): PanZoom {
  const [zoom, setZoomState] = useState<Zoom>("fit");
  const scale = zoom === "fit" ? fit : zoom;
  const [pan, setPan] = useState<Pan>(CENTRED);
  const [space, setSpace] = useState(false);
  const [panning, setPanning] = useState(false);
  const setZoom = (next: Zoom) => {
    setZoomState(next);
    if (next === "fit") setPan(CENTRED);
  };

  useShortcut(
    active,
    (event) => {
      if (isTextField(event.target)) return;
      const mod = event.metaKey || event.ctrlKey;
      if (event.key === " " && !mod) {
        setSpace(true);
        // Space on a focused button would press it.
        if (!(event.target instanceof HTMLButtonElement)) event.preventDefault();
        return;
      }
      if (!mod) return;
      if (event.key === "=" || event.key === "+") setZoom(clampZoom(scale * 1.25));
      else if (event.key === "-") setZoom(clampZoom(scale / 1.25));
      else if (event.key === "0") setZoom("fit");
      else return;
      event.preventDefault();
    },
    (event) => {
      if (event.key === " ") setSpace(false);
    },
  );
  useEffect(() => {
    const release = () => setSpace(false);
    window.addEventListener("blur", release);
    return () => window.removeEventListener("blur", release);
  }, []);

  // The wheel must be able to refuse the page's own scroll and zoom, so it is not a passive listener.
  const latest = useRef({ zoom, scale });
  latest.current = { zoom, scale };
  useEffect(() => {
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      const now = latest.current;
      if (event.ctrlKey || event.metaKey) {
        event.preventDefault();
        setZoomState(wheelZoom(now.scale, event.deltaY));
      } else if (now.zoom !== "fit") {
        event.preventDefault();
        setPan((p) => ({ x: p.x - event.deltaX, y: p.y - event.deltaY }));
      }
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
  }, [element]);

  const pannable = space || zoom !== "fit";
  const onPointerDown = (event: ReactPointerEvent<HTMLElement>) => {
    if (event.button !== 0 || !pannable || (event.target as HTMLElement).closest("button")) return;
    event.preventDefault();
    const target = event.currentTarget;
    const start = { x: event.clientX, y: event.clientY, pan };
    try {
      target.setPointerCapture(event.pointerId);
    } catch {
      // a pointer the page did not see go down (a synthetic one) cannot be captured
    }
    setPanning(true);
    const move = (e: PointerEvent) => setPan({ x: start.pan.x + e.clientX - start.x, y: start.pan.y + e.clientY - start.y });
    const end = () => {
      setPanning(false);
      target.removeEventListener("pointermove", move);
      target.removeEventListener("pointerup", end);
      target.removeEventListener("pointercancel", end);
    };
    target.addEventListener("pointermove", move);
    target.addEventListener("pointerup", end);
    target.addEventListener("pointercancel", end);
  };

  return { zoom, scale, pan, setZoom, pannable, panning, onPointerDown };
}
