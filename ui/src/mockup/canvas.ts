// Canvas work on the preview's pictures: loading an image whose pixels may be read, a frame
// mask's grey level as alpha, the turn of a rotated frame, and a screenshot's transparency.

export function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    // The local-file scheme answers with CORS headers, so the mask's pixels can be read.
    image.crossOrigin = "anonymous";
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(`cannot load ${url}`));
    image.src = url;
  });
}

// The mask's grey level as alpha, at most 1024 pixels on the long side.
export function maskToAlpha(mask: HTMLImageElement): HTMLCanvasElement {
  const k = Math.min(1, 1024 / Math.max(mask.naturalWidth, mask.naturalHeight));
  const c = document.createElement("canvas");
  c.width = Math.max(1, Math.round(mask.naturalWidth * k));
  c.height = Math.max(1, Math.round(mask.naturalHeight * k));
  const ctx = c.getContext("2d")!;
  ctx.drawImage(mask, 0, 0, c.width, c.height);
  const data = ctx.getImageData(0, 0, c.width, c.height);
  for (let i = 0; i < data.data.length; i += 4) {
    data.data[i + 3] = data.data[i];
    data.data[i] = data.data[i + 1] = data.data[i + 2] = 255;
  }
  ctx.putImageData(data, 0, 0);
  return c;
}

const rotated = new WeakMap<HTMLImageElement | HTMLCanvasElement, HTMLCanvasElement>();

// 90 degrees counter-clockwise, as the renderer turns a rotated frame; made once per image.
export function rotateCcw(source: HTMLImageElement | HTMLCanvasElement): HTMLCanvasElement {
  const known = rotated.get(source);
  if (known) return known;
  const turned = turnCcw(source);
  rotated.set(source, turned);
  return turned;
}

function turnCcw(source: HTMLImageElement | HTMLCanvasElement): HTMLCanvasElement {
  const w = "naturalWidth" in source ? source.naturalWidth : source.width;
  const h = "naturalHeight" in source ? source.naturalHeight : source.height;
  const c = document.createElement("canvas");
  c.width = h;
  c.height = w;
  const ctx = c.getContext("2d")!;
  ctx.translate(0, w);
  ctx.rotate(-Math.PI / 2);
  ctx.drawImage(source, 0, 0);
  return c;
}

// Transparent corners (all four corner pixels of a 32 x 32 reduction below alpha 200) and a
// transparent margin (the edge midpoints too): such screenshots get square, shadowless windows.
export function transparencyOf(image: HTMLImageElement): { corners: boolean; margin: boolean } {
  try {
    const c = document.createElement("canvas");
    c.width = c.height = 32;
    const ctx = c.getContext("2d")!;
    ctx.drawImage(image, 0, 0, 32, 32);
    const d = ctx.getImageData(0, 0, 32, 32).data;
    const alpha = (x: number, y: number) => d[(y * 32 + x) * 4 + 3];
    const corners = [alpha(0, 0), alpha(31, 0), alpha(0, 31), alpha(31, 31)].every((a) => a < 200);
    const margin = corners && [alpha(16, 0), alpha(16, 31), alpha(0, 16), alpha(31, 16)].every((a) => a < 200);
    return { corners, margin };
  } catch {
    return { corners: false, margin: false };
  }
}
