// Orientation, the crop in source and oriented frames, crop dragging and fields, and the output
// size, as the back end will produce them.
import { isWholeCrop, type GifCropRect, type GifEditParams, type GifResizeSpec, type Rotation } from "./model";

export interface Size {
  width: number;
  height: number;
}

export type Handle = "n" | "ne" | "e" | "se" | "s" | "sw" | "w" | "nw";

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));
const turn = (r: number): Rotation => (((r % 360) + 360) % 360) as Rotation;

// A vertical flip is a half turn and a horizontal flip: the interface keeps flipV off.
export function normalOrientation(r: number, h: boolean, v: boolean): { rotateDeg: Rotation; flipH: boolean } {
  return v ? { rotateDeg: turn(r + 180), flipH: !h } : { rotateDeg: turn(r), flipH: h };
}

export type OrientationOp = "right" | "left" | "half" | "flipH" | "flipV" | "resetRotation" | "resetFlip";

export function orient(p: Pick<GifEditParams, "rotateDeg" | "flipH" | "flipV">, op: OrientationOp) {
  const { rotateDeg: r, flipH: h } = normalOrientation(p.rotateDeg, p.flipH, p.flipV);
  const next = {
    right: { rotateDeg: turn(r + (h ? 270 : 90)), flipH: h },
    left: { rotateDeg: turn(r + (h ? 90 : 270)), flipH: h },
    half: { rotateDeg: turn(r + 180), flipH: h },
    flipH: { rotateDeg: r, flipH: !h },
    flipV: { rotateDeg: turn(r + 180), flipH: !h },
    resetRotation: { rotateDeg: 0 as Rotation, flipH: h },
    resetFlip: { rotateDeg: r, flipH: false },
  }[op];
  return { ...next, flipV: false };
}

export const orientedSize = (width: number, height: number, r: number): Size =>
  r === 90 || r === 270 ? { width: height, height: width } : { width, height };

export function clampRect(rect: GifCropRect, frame: Size): GifCropRect {
  const x = clamp(Math.round(rect.x), 0, frame.width - 1);
  const y = clamp(Math.round(rect.y), 0, frame.height - 1);
  return {
    x,
    y,
    width: clamp(Math.round(rect.width), 1, frame.width - x),
    height: clamp(Math.round(rect.height), 1, frame.height - y),
  };
}

// Source → oriented: turned clockwise, then mirrored.
export function toOriented(crop: GifCropRect, source: Size, r: Rotation, h: boolean): GifCropRect {
  const { width: W, height: H } = source;
  const { x, y, width: w, height: hh } = crop;
  let out: GifCropRect =
    r === 90
      ? { x: H - (y + hh), y: x, width: hh, height: w }
      : r === 180
        ? { x: W - (x + w), y: H - (y + hh), width: w, height: hh }
        : r === 270
          ? { x: y, y: W - (x + w), width: hh, height: w }
          : { ...crop };
  const frame = orientedSize(W, H, r);
  if (h) out = { ...out, x: frame.width - (out.x + out.width) };
  return clampRect(out, frame);
}

export function toSource(rect: GifCropRect, source: Size, r: Rotation, h: boolean): GifCropRect {
  const { width: W, height: H } = source;
  const frame = orientedSize(W, H, r);
  const m = h ? { ...rect, x: frame.width - (rect.x + rect.width) } : rect;
  const out: GifCropRect =
    r === 90
      ? { x: m.y, y: H - (m.x + m.width), width: m.height, height: m.width }
      : r === 180
        ? { x: W - (m.x + m.width), y: H - (m.y + m.height), width: m.width, height: m.height }
        : r === 270
          ? { x: W - (m.y + m.height), y: m.x, width: m.height, height: m.width }
          : m;
  return clampRect(out, source);
}

// The stored crop for a rectangle of the oriented frame: null when it covers everything.
export function storedCrop(rect: GifCropRect, source: Size, r: Rotation, h: boolean): GifCropRect | null {
  const crop = toSource(clampRect(rect, orientedSize(source.width, source.height, r)), source, r, h);
  return isWholeCrop(crop, source.width, source.height) ? null : crop;
}

export function orientedCrop(crop: GifCropRect | null, source: Size, r: Rotation, h: boolean): GifCropRect {
  const frame = orientedSize(source.width, source.height, r);
  return crop ? toOriented(crop, source, r, h) : { x: 0, y: 0, ...frame };
}

export function largestBox(aspect: number, frame: Size): GifCropRect {
  const { width: W, height: H } = frame;
  let w = W;
  let h = Math.round(W / aspect);
  if (h > H) {
    h = H;
    w = Math.round(H * aspect);
  }
  w = clamp(w, 1, W);
  h = clamp(h, 1, H);
  return { x: Math.floor((W - w) / 2), y: Math.floor((H - h) / 2), width: w, height: h };
}

export interface CropDrag {
  start: GifCropRect;
  handle: Handle | "move";
  dx: number;
  dy: number;
  aspect: number | null;
}

export function dragCrop({ start, handle, dx, dy, aspect: A }: CropDrag, frame: Size): GifCropRect {
  const { width: W, height: H } = frame;
  const s = Math.min(16, W, H);
  if (handle === "move") {
    return clampRect(
      {
        ...start,
        x: clamp(Math.round(start.x + dx), 0, W - start.width),
        y: clamp(Math.round(start.y + dy), 0, H - start.height),
      },
      frame,
    );
  }
  const right0 = start.x + start.width;
  const bottom0 = start.y + start.height;
  let left = start.x,
    top = start.y,
    right = right0,
    bottom = bottom0;
  if (handle.includes("w")) left = clamp(Math.round(start.x + dx), 0, right0 - s);
  if (handle.includes("e")) right = clamp(Math.round(right0 + dx), left + s, W);
  if (handle.includes("n")) top = clamp(Math.round(start.y + dy), 0, bottom0 - s);
  if (handle.includes("s")) bottom = clamp(Math.round(bottom0 + dy), top + s, H);
  if (A) {
    if (handle === "n" || handle === "s") {
      let height = bottom - top;
      let width = Math.max(s, Math.round(height * A));
      left = clamp(Math.round(start.x + start.width / 2 - width / 2), 0, Math.max(0, W - width));
      if (left + width > W) {
        width = W - left;
        height = Math.max(s, Math.round(width / A));
      }
      right = left + width;
      if (handle === "n") top = Math.max(0, bottom - height);
      else bottom = top + height;
    } else {
      let width = right - left;
      let height = Math.max(s, Math.round(width / A));
      if (handle === "e" || handle === "w") {
        top = clamp(Math.round(start.y + start.height / 2 - height / 2), 0, Math.max(0, H - height));
        if (top + height > H) {
          height = H - top;
          width = Math.max(s, Math.round(height * A));
          if (handle === "w") left = Math.max(0, right - width);
        }
        if (handle === "e") right = left + width;
        bottom = top + height;
      } else {
        const room = handle.startsWith("n") ? bottom : H - top;
        if (height > room) {
          height = room;
          width = Math.max(s, Math.round(height * A));
        }
        if (handle.startsWith("n")) top = bottom - height;
        else bottom = top + height;
        if (handle.endsWith("w")) left = Math.max(0, right - width);
        else right = left + width;
      }
    }
  }
  return clampRect({ x: left, y: top, width: right - left, height: bottom - top }, frame);
}

export function outputSize(p: Pick<GifEditParams, "crop" | "rotateDeg" | "flipH" | "resize">, source: Size): Size {
  const base = orientedCrop(p.crop, source, p.rotateDeg, p.flipH);
  const { width: w, height: h } = base;
  return sized(p.resize, w, h);
}

function sized(resize: GifResizeSpec, w: number, h: number): Size {
  const atLeast1 = (s: Size) => ({ width: Math.max(1, s.width), height: Math.max(1, s.height) });
  switch (resize.mode) {
    case "width":
      return atLeast1({ width: resize.width, height: Math.round((h * resize.width) / w) });
    case "height":
      return atLeast1({ width: Math.round((w * resize.height) / h), height: resize.height });
    case "maxEdge": {
      const longer = Math.max(w, h);
      if (longer <= resize.maxEdge) return { width: w, height: h };
      const k = resize.maxEdge / longer;
      return atLeast1({ width: Math.round(w * k), height: Math.round(h * k) });
    }
    case "exact":
      return atLeast1({ width: resize.width, height: resize.height });
    default:
      return { width: w, height: h };
  }
}
