// The studio stage's geometry, kept pure: the fitted canvas box, the zoom steps and pan limits,
// moving with centre snapping, resizing from a corner, and the light pad.
import { clamp } from "../../lib/format";

export const STAGE_INSET = 40;
export const ZOOM_STEPS = [1, 1.5, 2, 3] as const;
export const SNAP = 0.016;
export const OFFSET_LIMIT = 0.45;

export interface Size {
  width: number;
  height: number;
}

export function fitCanvasBox(stage: Size, canvas: Size): Size | null {
  if (!(stage.width > 0 && stage.height > 0)) return null;
  const s = Math.min(Math.max(1, stage.width - STAGE_INSET) / canvas.width, Math.max(1, stage.height - STAGE_INSET) / canvas.height);
  return { width: Math.max(1, Math.round(canvas.width * s)), height: Math.max(1, Math.round(canvas.height * s)) };
}

const stepIndex = (zoom: number) => Math.max(0, ZOOM_STEPS.indexOf(zoom as (typeof ZOOM_STEPS)[number]));
export const zoomIn = (zoom: number) => ZOOM_STEPS[Math.min(ZOOM_STEPS.length - 1, stepIndex(zoom) + 1)];
export const zoomOut = (zoom: number) => ZOOM_STEPS[Math.max(0, stepIndex(zoom) - 1)];

export function clampPan(pan: { x: number; y: number }, zoom: number, box: Size, stage: Size) {
  if (zoom <= 1) return { x: 0, y: 0 };
  const mx = Math.max(0, (box.width * zoom - (stage.width - STAGE_INSET)) / 2);
  const my = Math.max(0, (box.height * zoom - (stage.height - STAGE_INSET)) / 2);
  return { x: clamp(pan.x, -mx, mx), y: clamp(pan.y, -my, my) };
}

// One axis of a move: the start offset plus the pointer's travel over the displayed size, held
// within ±0.45 and snapped to the centre below 0.016.
export function movedOffset(start: number, travel: number, shown: number): { value: number; snapped: boolean } {
  const next = clamp(start + travel / Math.max(1, shown), -OFFSET_LIMIT, OFFSET_LIMIT);
  return Math.abs(next) < SNAP ? { value: 0, snapped: true } : { value: next, snapped: false };
}

// A corner drag: the ratio grows with the pointer's distance from the product's centre.
export function resizedRatio(startRatio: number, startDistance: number, distance: number): number {
  const d0 = Math.max(12, startDistance);
  return clamp(Math.round(((startRatio * Math.max(8, distance)) / d0) * 100) / 100, 0.2, 0.95);
}

export const PAD_SIZE = 104;
const PAD_CENTRE = 52;
const PAD_REACH = 40;

// The light from a point on the pad: nearer the rim is a lower sun; the direction only counts
// away from the very centre.
export function padLight(dx: number, dy: number, azimuth: number): { lightAzimuth: number; lightElevation: number } {
  const d = Math.hypot(dx, dy);
  const f = clamp(d / PAD_REACH, 0, 1);
  const lightElevation = clamp(Math.round(85 - 70 * f), 15, 85);
  const lightAzimuth = d > 3 ? Math.round(((Math.atan2(dx, dy) * 180) / Math.PI + 360) % 360) : azimuth;
  return { lightAzimuth, lightElevation };
}

// Where the pad draws the light marker and the end of the shadow stroke.
export function padMarks(azimuth: number, elevation: number) {
  const a = (azimuth * Math.PI) / 180;
  const g = clamp((85 - elevation) / 70, 0, 1);
  return {
    light: { x: PAD_CENTRE + Math.sin(a) * g * PAD_REACH, y: PAD_CENTRE + Math.cos(a) * g * PAD_REACH },
    shadow: { x: PAD_CENTRE - Math.sin(a) * g * 26, y: PAD_CENTRE - Math.cos(a) * g * 26 },
  };
}
