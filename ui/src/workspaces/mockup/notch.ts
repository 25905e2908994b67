// A notch or camera island found on the frame itself, for variants that publish no safe insets:
// the last row in the top 14 % of the screen (at least one) with an opaque pixel in the middle
// half of the columns, read at most 256 pixels wide; the inset is that row plus one, in frame pixels.
import type { VariantEntry } from "../../mockup/layout";

const found = new WeakMap<CanvasImageSource, Map<string, number>>();

export function detectTopInset(frame: HTMLImageElement | HTMLCanvasElement, variant: VariantEntry): number {
  const { x, y, width, height } = variant.screen;
  const key = `${x},${y},${width},${height}`;
  const known = found.get(frame)?.get(key);
  if (known !== undefined) return known;
  const frameWidth = "naturalWidth" in frame ? frame.naturalWidth : frame.width;
  const k = Math.min(1, 256 / Math.max(width, 1)) * (frameWidth / variant.frameSize.width);
  const rows = Math.max(1, Math.round(height * 0.14));
  const c = document.createElement("canvas");
  c.width = Math.max(1, Math.round(width * k));
  c.height = Math.max(1, Math.round(rows * k));
  const ctx = c.getContext("2d", { willReadFrequently: true })!;
  const s = frameWidth / variant.frameSize.width;
  ctx.drawImage(frame, x * s, y * s, width * s, rows * s, 0, 0, c.width, c.height);
  const d = ctx.getImageData(0, 0, c.width, c.height).data;
  let last = -1;
  for (let r = 0; r < c.height; r++) {
    for (let col = Math.round(c.width / 4); col < Math.round(c.width * 0.75); col++) {
      if (d[(r * c.width + col) * 4 + 3] > 128) {
        last = r;
        break;
      }
    }
  }
  const inset = last < 0 ? 0 : Math.round(((last + 1) / c.height) * rows);
  if (!found.has(frame)) found.set(frame, new Map());
  found.get(frame)!.set(key, inset);
  return inset;
}

// The variant with its top inset filled in from the frame when the catalog gives none.
export function withDetectedInsets(variant: VariantEntry | null, frame: HTMLImageElement | HTMLCanvasElement | null): VariantEntry | null {
  if (!variant || variant.safeInsets || !frame) return variant;
  try {
    return { ...variant, safeInsets: { top: detectTopInset(frame, variant), right: 0, bottom: 0, left: 0 } };
  } catch {
    return variant; // an unreadable frame: no inset
  }
}
