// The live preview: the source with every enabled region covered the way the back end renders it,
// on a canvas at most 1,800 pixels on its long side. Pixelated and blurred whole-canvas layers are
// made once per size and reused for every region of that size.
import { clamp } from "../../lib/format";
import type { MosaicParams, Region } from "./state";

export const PREVIEW_LONG_SIDE = 1800;
const LAYER_LIMIT = 12;

export const expandedBox = (r: Region, paddingRatio: number) => {
  const p = clamp(paddingRatio, -0.1, 0.5);
  const width = Math.max(2, r.width + 2 * r.width * p);
  const height = Math.max(2, r.height + 2 * r.height * p);
  return { x: r.x + r.width / 2 - width / 2, y: r.y + r.height / 2 - height / 2, width, height };
};

export function mosaicCell(width: number, height: number, intensity: number, adaptive: boolean): number {
  const t = clamp(intensity, 0, 1);
  const m = Math.max(1, Math.min(width, height));
  return adaptive ? clamp(Math.round(m * (0.04 + 0.18 * t)), 4, 160) : clamp(Math.round(4 + 60 * t), 4, 64);
}

export function blurRadius(width: number, height: number, intensity: number, adaptive: boolean): number {
  const t = clamp(intensity, 0, 1);
  const m = Math.max(1, Math.min(width, height));
  return adaptive ? clamp(m * (0.02 + 0.12 * t), 2, 96) : clamp(2 + 38 * t, 2, 40);
}

// The three box widths whose passes approximate a Gaussian of this sigma.
export function boxWidths(sigma: number): number[] {
  const ideal = Math.sqrt((12 * sigma * sigma) / 3 + 1);
  let wl = Math.floor(ideal);
  if (wl % 2 === 0) wl -= 1;
  const wu = wl + 2;
  const m = clamp(Math.round((12 * sigma * sigma - 3 * wl * wl - 12 * wl - 9) / (-4 * wl - 4)), 0, 3);
  return [0, 1, 2].map((i) => (i < m ? wl : wu));
}

function boxPass(src: Float32Array, dst: Float32Array, w: number, h: number, r: number, horizontal: boolean) {
  const [len, lines] = horizontal ? [w, h] : [h, w];
  const at = (line: number, i: number) => (horizontal ? (line * w + clamp(i, 0, w - 1)) * 4 : (clamp(i, 0, h - 1) * w + line) * 4);
  const scale = 1 / (2 * r + 1);
  for (let line = 0; line < lines; line++) {
    for (let c = 0; c < 4; c++) {
      let sum = 0;
      for (let i = -r; i <= r; i++) sum += src[at(line, i) + c];
      for (let i = 0; i < len; i++) {
        dst[at(line, i) + c] = sum * scale;
        sum += src[at(line, i + r + 1) + c] - src[at(line, i - r) + c];
      }
    }
  }
}

function blurredLayer(source: HTMLCanvasElement, sigma: number): HTMLCanvasElement {
  const s = Math.max(0.8, sigma);
  const long = Math.max(source.width, source.height);
  const d = Math.max(s >= 14 ? 4 : s >= 6 ? 2 : 1, long > 512 ? long / 512 : 1);
  const w = Math.max(2, Math.round(source.width / d));
  const h = Math.max(2, Math.round(source.height / d));
  const small = canvasOf(w, h);
  const g = small.getContext("2d")!;
  g.imageSmoothingQuality = "high";
  g.drawImage(source, 0, 0, w, h);
  const data = g.getImageData(0, 0, w, h);
  const a = new Float32Array(w * h * 4);
  for (let i = 0; i < a.length; i += 4) {
    const alpha = data.data[i + 3] / 255;
    a[i] = data.data[i] * alpha;
    a[i + 1] = data.data[i + 1] * alpha;
    a[i + 2] = data.data[i + 2] * alpha;
    a[i + 3] = data.data[i + 3];
  }
  const b = new Float32Array(a.length);
  for (const width of boxWidths(Math.max(0.8, s / d))) {
    const r = Math.max(1, (width - 1) / 2);
    boxPass(a, b, w, h, r, true);
    boxPass(b, a, w, h, r, false);
  }
  for (let i = 0; i < a.length; i += 4) {
    const alpha = a[i + 3];
    const k = alpha <= 0.5 ? 0 : 255 / alpha;
    data.data[i] = a[i] * k;
    data.data[i + 1] = a[i + 1] * k;
    data.data[i + 2] = a[i + 2] * k;
    data.data[i + 3] = alpha <= 0.5 ? 0 : alpha >= 254.5 ? 255 : alpha;
  }
  g.putImageData(data, 0, 0);
  const out = canvasOf(source.width, source.height);
  const o = out.getContext("2d")!;
  o.imageSmoothingQuality = "high";
  o.drawImage(small, 0, 0, source.width, source.height);
  return out;
}

function pixelatedLayer(source: HTMLCanvasElement, c: number): HTMLCanvasElement {
  const w = Math.max(1, Math.round(source.width / c));
  const h = Math.max(1, Math.round(source.height / c));
  const small = canvasOf(w, h);
  small.getContext("2d")!.drawImage(source, 0, 0, w, h);
  const out = canvasOf(source.width, source.height);
  const o = out.getContext("2d")!;
  o.imageSmoothingEnabled = false;
  o.drawImage(small, 0, 0, source.width, source.height);
  return out;
}

function canvasOf(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

// Layers of one canvas size, forgotten together when the thirteenth of a kind is needed.
export class LayerCache {
  private key = "";
  private layers = { pixel: new Map<number, HTMLCanvasElement>(), blur: new Map<number, HTMLCanvasElement>() };
  get(kind: "pixel" | "blur", size: number, source: HTMLCanvasElement, sizeKey: string): HTMLCanvasElement {
    if (sizeKey !== this.key) {
      this.key = sizeKey;
      this.layers.pixel.clear();
      this.layers.blur.clear();
    }
    const map = this.layers[kind];
    let layer = map.get(size);
    if (!layer) {
      if (map.size >= LAYER_LIMIT) map.clear();
      layer = kind === "pixel" ? pixelatedLayer(source, size) : blurredLayer(source, size / 2);
      map.set(size, layer);
    }
    return layer;
  }
}

function shapePath(g: CanvasRenderingContext2D, shape: MosaicParams["shape"], x: number, y: number, w: number, h: number) {
  g.beginPath();
  if (shape === "ellipse") g.ellipse(x + w / 2, y + h / 2, w / 2, h / 2, 0, 0, Math.PI * 2);
  else if (shape === "roundedRect") g.roundRect(x, y, w, h, 0.14 * Math.min(w, h));
  else g.rect(x, y, w, h);
}

function signedDistance(shape: MosaicParams["shape"], x: number, y: number, rx: number, ry: number): number {
  if (shape === "ellipse") return (Math.hypot(x / rx, y / ry) - 1) * Math.min(rx, ry);
  if (shape === "rect") return Math.max(Math.abs(x) - rx, Math.abs(y) - ry);
  const r = 0.28 * Math.min(rx, ry);
  const qx = Math.abs(x) - rx + r;
  const qy = Math.abs(y) - ry + r;
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - r;
}

// The layer (or colour) through a soft-edged mask of the shape.
function featheredDraw(
  g: CanvasRenderingContext2D,
  layer: HTMLCanvasElement | string,
  shape: MosaicParams["shape"],
  box: DOMRect,
  feather: number,
) {
  const left = Math.floor(box.x - 2);
  const top = Math.floor(box.y - 2);
  const w = Math.ceil(box.width + 4);
  const h = Math.ceil(box.height + 4);
  const mask = canvasOf(w, h);
  const m = mask.getContext("2d")!;
  const pixels = m.createImageData(w, h);
  const rx = box.width / 2;
  const ry = box.height / 2;
  for (let j = 0; j < h; j++)
    for (let i = 0; i < w; i++) {
      const s = signedDistance(shape, left + i + 0.5 - (box.x + rx), top + j + 0.5 - (box.y + ry), rx, ry);
      const v = clamp(-s / feather, 0, 1);
      pixels.data[(j * w + i) * 4 + 3] = Math.round(v * v * (3 - 2 * v) * 255);
    }
  m.putImageData(pixels, 0, 0);
  m.globalCompositeOperation = "source-in";
  if (typeof layer === "string") {
    m.fillStyle = layer;
    m.fillRect(0, 0, w, h);
  } else m.drawImage(layer, left, top, w, h, 0, 0, w, h);
  g.drawImage(mask, left, top);
}

export interface PreviewInput {
  canvas: HTMLCanvasElement;
  image: HTMLImageElement;
  imageWidth: number;
  regions: readonly Region[];
  params: MosaicParams;
  sticker: HTMLImageElement | null;
  layers: LayerCache;
}

export function drawPreview({ canvas, image, imageWidth, regions, params, sticker, layers }: PreviewInput): void {
  const g = canvas.getContext("2d")!;
  g.clearRect(0, 0, canvas.width, canvas.height);
  g.drawImage(image, 0, 0, canvas.width, canvas.height);
  const a = canvas.width / imageWidth;
  const enabled = regions.filter((r) => r.enabled);
  if (params.style === "sticker") {
    if (!sticker) return;
    for (const r of enabled) {
      const box = expandedBox(r, params.paddingRatio);
      const scale = Math.max((box.width * a) / sticker.naturalWidth, (box.height * a) / sticker.naturalHeight);
      g.save();
      g.translate((box.x + box.width / 2) * a, (box.y + box.height / 2) * a);
      if (params.followFaceRoll) g.rotate((r.rollDeg * Math.PI) / 180);
      const w = sticker.naturalWidth * scale;
      const h = sticker.naturalHeight * scale;
      g.drawImage(sticker, -w / 2, -h / 2, w, h);
      g.restore();
    }
    return;
  }
  const sizeKey = `${canvas.width}x${canvas.height}`;
  const source = canvasOf(canvas.width, canvas.height);
  source.getContext("2d")!.drawImage(canvas, 0, 0);
  for (const r of enabled) {
    const box = expandedBox(r, params.paddingRatio);
    let layer: HTMLCanvasElement | string = params.color;
    if (params.style === "mosaic") {
      const cell = mosaicCell(box.width, box.height, params.intensity, params.adaptiveScale);
      layer = layers.get("pixel", Math.max(2, Math.round(cell * a)), source, sizeKey);
    } else if (params.style === "blur") {
      const radius = blurRadius(box.width, box.height, params.intensity, params.adaptiveScale);
      layer = layers.get("blur", Math.max(1, Math.round(radius * a * 2)), source, sizeKey);
    }
    const scaled = new DOMRect(box.x * a, box.y * a, box.width * a, box.height * a);
    const feather = (Math.min(scaled.width, scaled.height) / 2) * clamp(params.featherRatio, 0, 0.45);
    if (feather > 1.2) {
      featheredDraw(g, layer, params.shape, scaled, feather);
      continue;
    }
    g.save();
    const grow = typeof layer === "string" ? 1 : 0;
    shapePath(g, params.shape, scaled.x - grow, scaled.y - grow, scaled.width + 2 * grow, scaled.height + 2 * grow);
    g.clip();
    if (typeof layer === "string") {
      g.fillStyle = layer;
      g.fill();
    } else g.drawImage(layer, 0, 0);
    g.restore();
  }
}
