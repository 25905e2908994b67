// Decodes and composites GIF frames into preview pictures: a least-recently-used cache of 120,
// checkpoints of the composition for long animations so that seeking back stays cheap, and
// small prewarm slices for short ones. Never allocates past MAX_PLAYER_PIXELS; the stage shows
// the file as a plain picture instead.
import { decodeLzw, joinSubBlocks, lzwScratch } from "./lzw";
import { parseGif, type GifFrameInfo, type GifMetadata } from "./parse";

export const CACHE_CAPACITY = 120;
export const CHECKPOINT_BUDGET_BYTES = 33_554_432;
export const PREWARM_SLICE_MS = 6;
// The largest screen, and the largest frame rectangle, whose pixels are held: the back end's own
// logical-screen limit. Anything larger is refused rather than allocated.
export const MAX_PLAYER_PIXELS = 16_000_000;

export class GifPlayerError extends Error {}

// The drawing side, swapped for a plain one in tests.
export interface Surfaces<P> {
  // Called once with the full composition size; throws when no surface can be had.
  open(width: number, height: number): void;
  picture(composition: Uint8ClampedArray<ArrayBuffer>, width: number, height: number, previewWidth: number, previewHeight: number): P;
  release(picture: P): void;
  close(): void;
}

export function previewSize(width: number, height: number, frameCount: number): { width: number; height: number } {
  const cap = frameCount <= 120 ? 960 : frameCount <= 300 ? 720 : 540;
  const scale = Math.min(1, cap / Math.max(width, height));
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

export function checkpointStride(width: number, height: number, frameCount: number): number {
  if (frameCount <= CACHE_CAPACITY) return 0;
  const count = Math.min(24, Math.max(4, Math.floor(CHECKPOINT_BUDGET_BYTES / (width * height * 4))));
  return Math.max(16, Math.ceil(frameCount / count));
}

const INTERLACE = [
  [0, 8],
  [4, 8],
  [2, 4],
  [1, 2],
] as const;

export class FramePlayer<P> {
  readonly meta: GifMetadata;
  readonly preview: { width: number; height: number };
  readonly stride: number;
  private readonly maxCheckpoints: number;
  private readonly bytes: Uint8Array;
  private readonly surfaces: Surfaces<P>;
  private composition: Uint8ClampedArray<ArrayBuffer>;
  private readonly cache = new Map<number, P>();
  private readonly checkpoints = new Map<number, Uint8ClampedArray<ArrayBuffer>>();
  private readonly scratch = lzwScratch();
  private cursor = -1;
  private nextPrewarm = 0;
  private disposed = false;

  constructor(bytes: Uint8Array, surfaces: Surfaces<P>, meta?: GifMetadata) {
    this.meta = meta ?? parseGif(bytes);
    const { width, height, frameCount } = this.meta;
    if (width * height > MAX_PLAYER_PIXELS) throw new GifPlayerError("GIF is too large to preview");
    this.bytes = bytes;
    this.surfaces = surfaces;
    surfaces.open(width, height);
    this.composition = new Uint8ClampedArray(width * height * 4);
    this.preview = previewSize(width, height, frameCount);
    this.stride = checkpointStride(width, height, frameCount);
    // The stride counts at least four checkpoints, but large screens keep only what fits the budget.
    this.maxCheckpoints = Math.floor(CHECKPOINT_BUDGET_BYTES / (width * height * 4));
  }

  get fullyCached(): boolean {
    return this.meta.frameCount <= CACHE_CAPACITY && this.cache.size === this.meta.frameCount;
  }

  getFrame(index: number): P | null {
    if (this.disposed) return null;
    const i = Math.min(this.meta.frameCount - 1, Math.max(0, Math.floor(index) || 0));
    const hit = this.cache.get(i);
    if (hit !== undefined) {
      this.cache.delete(i);
      this.cache.set(i, hit);
      return hit;
    }
    const below = this.checkpointBelow(i);
    if (this.cursor >= i) {
      if (below !== null) this.restore(below);
      else {
        this.composition.fill(0);
        this.cursor = -1;
      }
    } else if (below !== null && below > this.cursor) {
      this.restore(below);
    }
    let picture: P | null = null;
    for (let k = this.cursor + 1; k <= i; k++) {
      picture = this.composite(k);
      if (this.stride > 0 && k > 0 && k % this.stride === 0 && !this.checkpoints.has(k) && this.checkpoints.size < this.maxCheckpoints) {
        this.checkpoints.set(k, this.composition.slice());
      }
      this.cursor = k;
    }
    return picture ?? this.cache.get(i) ?? null;
  }

  // Decodes frames in order within the budget; answers whether frames remain.
  prewarmChunk(budgetMs = PREWARM_SLICE_MS, now: () => number = () => performance.now()): boolean {
    if (this.disposed || this.meta.frameCount > CACHE_CAPACITY) return false;
    const start = now();
    while (this.nextPrewarm < this.meta.frameCount) {
      this.getFrame(this.nextPrewarm);
      this.nextPrewarm += 1;
      if (now() - start >= budgetMs) break;
    }
    return this.nextPrewarm < this.meta.frameCount;
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    for (const picture of this.cache.values()) this.surfaces.release(picture);
    this.cache.clear();
    this.checkpoints.clear();
    this.composition = new Uint8ClampedArray(0);
    this.surfaces.close();
  }

  // The checkpoints held, for inspection.
  checkpointFrames(): number[] {
    return [...this.checkpoints.keys()].sort((a, b) => a - b);
  }

  private checkpointBelow(i: number): number | null {
    let best: number | null = null;
    for (const k of this.checkpoints.keys()) if (k < i && (best === null || k > best)) best = k;
    return best;
  }

  private restore(k: number): void {
    this.composition.set(this.checkpoints.get(k)!);
    this.cursor = k;
  }

  private composite(k: number): P {
    const { width: W, height: H } = this.meta;
    const frame = this.meta.frames[k];
    const x0 = Math.min(W, frame.left);
    const y0 = Math.min(H, frame.top);
    const x1 = Math.min(W, frame.left + frame.width);
    const y1 = Math.min(H, frame.top + frame.height);
    const saved = frame.disposal === 3 ? this.saveRegion(x0, y0, x1, y1) : null;
    if (x1 > x0 && y1 > y0) this.drawFrame(frame, x1, y1);
    const picture = this.surfaces.picture(this.composition, W, H, this.preview.width, this.preview.height);
    this.remember(k, picture);
    if (frame.disposal === 2) this.clearRegion(x0, y0, x1, y1);
    else if (saved) this.putRegion(saved, x0, y0, x1, y1);
    return picture;
  }

  private drawFrame(frame: GifFrameInfo, x1: number, y1: number): void {
    if (frame.colorTableOffset < 0 || frame.colorTableSize === 0) return;
    // Rows past the screen are never looked at, so a plain frame decodes only the rows it shows;
    // interlaced rows arrive out of order and need the whole rectangle.
    const rows = frame.interlaced ? frame.height : y1 - frame.top;
    const count = frame.width * rows;
    if (count > MAX_PLAYER_PIXELS) return;
    const indices = new Uint8Array(count);
    const data = joinSubBlocks(this.bytes, frame.subBlocksOffset, frame.compressedLength);
    decodeLzw(data, frame.lzwMinCodeSize, indices, this.scratch);
    const table = this.bytes;
    const tableAt = frame.colorTableOffset;
    const c = this.composition;
    const W = this.meta.width;
    let sourceRow = 0;
    const put = (row: number) => {
      const y = frame.top + row;
      if (y >= y1) return;
      const from = sourceRow * frame.width;
      for (let col = 0; col < frame.width; col++) {
        const x = frame.left + col;
        if (x >= x1) break;
        const index = indices[from + col];
        if (index === frame.transparentIndex || index >= frame.colorTableSize) continue;
        const o = (y * W + x) * 4;
        const t = tableAt + index * 3;
        c[o] = table[t];
        c[o + 1] = table[t + 1];
        c[o + 2] = table[t + 2];
        c[o + 3] = 255;
      }
    };
    if (frame.interlaced) {
      for (const [start, step] of INTERLACE) {
        for (let row = start; row < frame.height; row += step, sourceRow++) put(row);
      }
    } else {
      for (let row = 0; row < rows; row++, sourceRow++) put(row);
    }
  }

  private remember(k: number, picture: P): void {
    const old = this.cache.get(k);
    if (old !== undefined) this.surfaces.release(old);
    this.cache.delete(k);
    this.cache.set(k, picture);
    while (this.cache.size > CACHE_CAPACITY) {
      const [oldest, evicted] = this.cache.entries().next().value as [number, P];
      this.cache.delete(oldest);
      this.surfaces.release(evicted);
    }
  }

  private saveRegion(x0: number, y0: number, x1: number, y1: number): Uint8ClampedArray {
    const w = Math.max(0, x1 - x0);
    const out = new Uint8ClampedArray(w * Math.max(0, y1 - y0) * 4);
    for (let y = y0; y < y1; y++) {
      const from = (y * this.meta.width + x0) * 4;
      out.set(this.composition.subarray(from, from + w * 4), (y - y0) * w * 4);
    }
    return out;
  }

  private putRegion(saved: Uint8ClampedArray, x0: number, y0: number, x1: number, y1: number): void {
    const w = x1 - x0;
    for (let y = y0; y < y1; y++) {
      this.composition.set(saved.subarray((y - y0) * w * 4, (y - y0 + 1) * w * 4), (y * this.meta.width + x0) * 4);
    }
  }

  private clearRegion(x0: number, y0: number, x1: number, y1: number): void {
    for (let y = y0; y < y1; y++) this.composition.fill(0, (y * this.meta.width + x0) * 4, (y * this.meta.width + x1) * 4);
  }
}

// Canvas surfaces of the web view: one full-size working canvas, one preview canvas per frame.
export function canvasSurfaces(): Surfaces<HTMLCanvasElement> {
  let work: HTMLCanvasElement | null = null;
  let context: CanvasRenderingContext2D | null = null;
  return {
    open(width, height) {
      work = document.createElement("canvas");
      work.width = width;
      work.height = height;
      context = work.getContext("2d");
      if (!context) throw new GifPlayerError("Unable to allocate 2D canvas context for GIF decoding");
    },
    picture(composition, width, height, pw, ph) {
      context!.putImageData(new ImageData(composition, width, height), 0, 0);
      const picture = document.createElement("canvas");
      picture.width = pw;
      picture.height = ph;
      const draw = picture.getContext("2d");
      if (draw) {
        draw.imageSmoothingEnabled = true;
        draw.imageSmoothingQuality = "medium";
        draw.drawImage(work!, 0, 0, pw, ph);
      }
      return picture;
    },
    release(picture) {
      picture.width = 0;
      picture.height = 0;
    },
    close() {
      if (work) work.width = work.height = 0;
      work = null;
      context = null;
    },
  };
}
