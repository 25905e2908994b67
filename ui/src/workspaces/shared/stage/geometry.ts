// The geometry of the editing stage, kept pure: the fitted scale of an image in its pane, the zoom
// range, the eased approach of the view to its target, wheel and button zoom, the mapping of a
// pointer to image pixels, the brush cursor and the size of the overlay canvas.
import { clamp } from "../../../lib/format";

export interface Size {
  width: number;
  height: number;
}
export interface Point {
  x: number;
  y: number;
}
export interface View {
  zoom: number;
  pan: Point;
}

export const MIN_ZOOM = 0.25;
export const SETTLE_MS = 90; // after zoom and pan come to rest, the view is reported
export const OVERLAY_LONG_SIDE = 1536; // the overlay canvases are never larger
const PANE_INSET = 56;
const MIN_FIT_SIDE = 120;

// The scale that fits the image into the pane less its inset, at most 2; 1 while a size is unknown.
export function fitScale(pane: Size, image: Size): number {
  if (!(pane.width > 0 && pane.height > 0 && image.width > 0 && image.height > 0)) return 1;
  return Math.min(
    2,
    Math.min(
      Math.max(MIN_FIT_SIDE, pane.width - PANE_INSET) / image.width,
      Math.max(MIN_FIT_SIDE, pane.height - PANE_INSET) / image.height,
    ),
  );
}

// At least 8×, more where that is needed to reach 125 % of the screen's pixels.
export const maxZoom = (fit: number, dpr: number): number => Math.max(8, 1.25 / (fit * dpr));

export const zoomPercent = (fit: number, zoom: number, dpr: number): number => Math.round(fit * zoom * dpr * 100);

// One animation frame of the view towards its target; exactly the target once close enough.
export function approach(current: View, target: View, dtMs: number): View {
  const k = 1 - Math.exp(-0.022 * clamp(dtMs, 1, 50));
  const zoom = current.zoom + (target.zoom - current.zoom) * k;
  const pan = { x: current.pan.x + (target.pan.x - current.pan.x) * k, y: current.pan.y + (target.pan.y - current.pan.y) * k };
  if (Math.abs(target.zoom - zoom) < 0.0008 && Math.abs(target.pan.x - pan.x) < 0.08 && Math.abs(target.pan.y - pan.y) < 0.08)
    return { zoom: target.zoom, pan: { ...target.pan } };
  return { zoom, pan };
}

// The zoom multiplied by `factor` within its range about `about` (an offset from the pane's
// centre; the centre itself by default): the point under it stays where it is.
export function zoomAbout(view: View, factor: number, fit: number, dpr: number, about: Point = { x: 0, y: 0 }): View {
  const zoom = clamp(view.zoom * factor, MIN_ZOOM, maxZoom(fit, dpr));
  const ratio = zoom / view.zoom;
  return { zoom, pan: { x: about.x - (about.x - view.pan.x) * ratio, y: about.y - (about.y - view.pan.y) * ratio } };
}

export const WHEEL_RATE = 0.0022;

// A wheel movement in pixels (lines × 16, pages × 120), at most 600 either way, as a zoom factor:
// finer without Control (at `rate`), as a trackpad's pinch sends Control with its small steps.
export function wheelFactor(deltaY: number, deltaMode: number, control: boolean, rate = WHEEL_RATE): number {
  const pixels = clamp(deltaY * (deltaMode === 1 ? 16 : deltaMode === 2 ? 120 : 1), -600, 600);
  return Math.exp(-pixels * (control ? 0.012 : rate));
}

// The pan kept within half the drawn image each way, so some of the image always stays in view.
export function boundPan(view: View, fit: number, image: Size): View {
  const hx = (image.width * fit * view.zoom) / 2;
  const hy = (image.height * fit * view.zoom) / 2;
  return { zoom: view.zoom, pan: { x: clamp(view.pan.x, -hx, hx), y: clamp(view.pan.y, -hy, hy) } };
}

// A point of the pane (offset from its top left) in image pixels.
export function toImage(point: Point, pane: Size, image: Size, fit: number, view: View): Point {
  const s = fit * view.zoom;
  return {
    x: (point.x - pane.width / 2 - view.pan.x) / s + image.width / 2,
    y: (point.y - pane.height / 2 - view.pan.y) / s + image.height / 2,
  };
}

// The brush cursor's diameter in screen pixels, never under 8.
export const brushDiameter = (radius: number, displayScale: number): number => Math.max(8, 2 * radius * displayScale);

// The overlay canvas: the image's size, scaled down to at most 1,536 pixels on its long side.
export function overlaySize(image: Size): Size & { scale: number } {
  const scale = Math.min(1, OVERLAY_LONG_SIDE / Math.max(1, image.width, image.height));
  return { width: Math.max(1, Math.round(image.width * scale)), height: Math.max(1, Math.round(image.height * scale)), scale };
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}
const VISIBLE_MARGIN = 1.25;
const VISIBLE_ALIGN = 32;

// The part of the image the pane shows, in image pixels: a quarter larger each way, its edges
// rounded outward to 32 pixels and kept within the image; none while a size is unknown.
export function visibleRect(pane: Size, image: Size, fit: number, view: View): Rect | null {
  if (!(pane.width > 0 && pane.height > 0 && image.width > 0 && image.height > 0)) return null;
  const s = fit * view.zoom;
  const cx = image.width / 2 - view.pan.x / s;
  const cy = image.height / 2 - view.pan.y / s;
  const hx = (pane.width / (2 * s)) * VISIBLE_MARGIN;
  const hy = (pane.height / (2 * s)) * VISIBLE_MARGIN;
  const down = (v: number, max: number) => clamp(Math.floor(v / VISIBLE_ALIGN) * VISIBLE_ALIGN, 0, max);
  const up = (v: number, max: number) => clamp(Math.ceil(v / VISIBLE_ALIGN) * VISIBLE_ALIGN, 0, max);
  const x = down(cx - hx, image.width);
  const y = down(cy - hy, image.height);
  return { x, y, width: up(cx + hx, image.width) - x, height: up(cy + hy, image.height) - y };
}
