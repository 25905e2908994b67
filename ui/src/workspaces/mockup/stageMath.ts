// The stage's pointer maths: moving a device with a snap to the centre, scaling it from a corner
// handle and panning its screen content; and the preview's resolution.
const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), hi);
const round3 = (v: number) => Math.round(v * 1000) / 1000;

// An offset after a drag of `moved` (a fraction of the displayed canvas); snapped marks the centre lines.
export function dragOffset(start: number, moved: number): { value: number; snapped: boolean } {
  const v = clamp(start + moved, -0.55, 0.55);
  return Math.abs(v) < 0.014 ? { value: 0, snapped: true } : { value: round3(v), snapped: false };
}

// The device scale as the pointer's distance from the device centre grows or shrinks.
export function cornerScale(startScale: number, startDistance: number, distance: number): number {
  return round3(clamp((startScale * distance) / Math.max(startDistance, 10), 0.4, 1.3));
}

// A pan after moving `moved` display pixels over a screen `screenSize` pixels long; cover moves the
// picture under the pointer, so its pan runs the other way.
export function panStep(start: number, moved: number, screenSize: number, fit: string): number {
  const step = (2 * moved) / Math.max(screenSize, 40);
  return round3(clamp(start + (fit === "cover" ? -step : step), -1, 1));
}

export const ZOOM_LEVELS = [1, 1.45, 2.1] as const;

// The preview's long side in pixels: the displayed long side times the pixel ratio (1 to 3), within
// 640 to 3840, and at most 2200 while a drag or a slider changes it many times a second.
export function previewLongSide(shown: number, pixelRatio: number, light: boolean): number {
  return Math.min(light ? 2200 : 3840, Math.max(640, shown * clamp(pixelRatio || 1, 1, 3)));
}
