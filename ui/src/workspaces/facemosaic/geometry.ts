// The stage's geometry, kept pure: the fitted scale, zoom steps, pointer to image pixels, and the
// move and resize of a box by a drag.
import { clamp } from "../../lib/format";
import type { Box } from "./state";

export const MIN_ZOOM = 0.25;
export const MAX_ZOOM = 5;
export const HANDLES = ["nw", "n", "ne", "e", "se", "s", "sw", "w"] as const;
export type Handle = (typeof HANDLES)[number];

export function fitOf(pane: { width: number; height: number }, image: { width: number; height: number }): number {
  if (!(image.width > 0 && image.height > 0)) return 1;
  return Math.min(Math.max(80, pane.width - 56) / image.width, Math.max(80, pane.height - 56) / image.height, 1.5);
}

export const zoomStep = (zoom: number, factor: number): number => clamp(Math.round(zoom * factor * 100) / 100, MIN_ZOOM, MAX_ZOOM);

// A box moved by (dx, dy) image pixels, kept inside the image.
export function movedBox(box: Box, dx: number, dy: number, width: number, height: number): Box {
  return { ...box, x: clamp(box.x + dx, 0, Math.max(0, width - box.width)), y: clamp(box.y + dy, 0, Math.max(0, height - box.height)) };
}

// The dragged edges moved, at least 14 pixels each way and inside the image.
export function resizedBox(box: Box, handle: Handle, dx: number, dy: number, width: number, height: number): Box {
  const MIN = 14;
  let left = box.x;
  let top = box.y;
  let right = box.x + box.width;
  let bottom = box.y + box.height;
  if (handle.includes("w")) left = clamp(left + dx, 0, right - MIN);
  if (handle.includes("e")) right = clamp(right + dx, left + MIN, width);
  if (handle.includes("n")) top = clamp(top + dy, 0, bottom - MIN);
  if (handle.includes("s")) bottom = clamp(bottom + dy, top + MIN, height);
  return { x: left, y: top, width: right - left, height: bottom - top };
}

// The box spanned by a press and the pointer, at least 4 pixels each way.
export function spannedBox(a: { x: number; y: number }, b: { x: number; y: number }): Box {
  return {
    x: Math.min(a.x, b.x),
    y: Math.min(a.y, b.y),
    width: Math.max(4, Math.abs(b.x - a.x)),
    height: Math.max(4, Math.abs(b.y - a.y)),
  };
}

export const handlePoint = (box: Box, handle: Handle): { x: number; y: number } => ({
  x: box.x + (handle.includes("w") ? 0 : handle.includes("e") ? box.width : box.width / 2),
  y: box.y + (handle.includes("n") ? 0 : handle.includes("s") ? box.height : box.height / 2),
});
