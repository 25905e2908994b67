// The geometry of the zoomable before/after viewer, kept pure: the fitted picture box, the zoom
// steps and the pan limits.
import { clamp } from "../../lib/format";

export const ZOOM_STEPS = [1, 2, 3, 4] as const;
export const STAGE_INSET = 32;

export interface Size {
  width: number;
  height: number;
}
export interface Pan {
  x: number;
  y: number;
}

// Both pictures share one box, fitted into the stage less its inset; none until every side is known.
export function fitBox(stage: Size, image: Size): Size | null {
  if (!(stage.width > 0 && stage.height > 0 && image.width > 0 && image.height > 0)) return null;
  const s = Math.min(Math.max(1, stage.width - STAGE_INSET) / image.width, Math.max(1, stage.height - STAGE_INSET) / image.height);
  return { width: Math.max(1, Math.round(image.width * s)), height: Math.max(1, Math.round(image.height * s)) };
}

// A zoom not among the steps counts as the first one.
const stepIndex = (zoom: number): number => Math.max(0, ZOOM_STEPS.indexOf(zoom as (typeof ZOOM_STEPS)[number]));
export const zoomIn = (zoom: number): number => ZOOM_STEPS[Math.min(ZOOM_STEPS.length - 1, stepIndex(zoom) + 1)];
export const zoomOut = (zoom: number): number => ZOOM_STEPS[Math.max(0, stepIndex(zoom) - 1)];

// Unzoomed the picture stays centred; zoomed, it may move until its edge reaches the stage's inset.
export function clampPan(pan: Pan, zoom: number, box: Size | null, stage: Size): Pan {
  if (zoom <= 1 || !box) return { x: 0, y: 0 };
  const mx = Math.max(0, (box.width * zoom - (stage.width - STAGE_INSET)) / 2);
  const my = Math.max(0, (box.height * zoom - (stage.height - STAGE_INSET)) / 2);
  return { x: clamp(pan.x, -mx, mx), y: clamp(pan.y, -my, my) };
}

// Filling the whole stage, the zoomed picture may move until its edge reaches the stage's.
export function clampFillPan(pan: Pan, zoom: number, stage: Size): Pan {
  if (zoom <= 1) return { x: 0, y: 0 };
  const mx = (stage.width * (zoom - 1)) / 2;
  const my = (stage.height * (zoom - 1)) / 2;
  return { x: clamp(pan.x, -mx, mx), y: clamp(pan.y, -my, my) };
}

// The divider's keys: arrows by 2 (10 with Shift), Home and End to the ends; none for other keys.
export function dividerKey(position: number, key: string, shift: boolean): number | null {
  const step = shift ? 10 : 2;
  const next =
    key === "ArrowLeft" ? position - step : key === "ArrowRight" ? position + step : key === "Home" ? 0 : key === "End" ? 100 : null;
  return next === null ? null : clamp(next, 0, 100);
}
