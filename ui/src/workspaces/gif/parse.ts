// The interface's own GIF block walker: frames, timing, loop count and colour-table positions,
// read without decoding any pixels so that even long animations list in a few milliseconds.

export const DEFAULT_DELAY_CS = 10;

export interface GifFrameInfo {
  index: number;
  left: number;
  top: number;
  width: number;
  height: number;
  interlaced: boolean;
  disposal: number;
  delayCs: number;
  transparentIndex: number; // −1 for none
  colorTableOffset: number; // the local table, else the global one; −1 for none
  colorTableSize: number;
  lzwMinCodeSize: number;
  subBlocksOffset: number;
  compressedLength: number;
}

export interface GifMetadata {
  width: number;
  height: number;
  frameCount: number;
  frameDelaysCs: number[];
  totalDurationMs: number;
  avgFps: number;
  loopCount: number | null;
  hasTransparency: boolean;
  colorCount: number;
  gctOffset: number;
  gctSize: number;
  frames: GifFrameInfo[];
}

export class GifParseError extends Error {}

const u16 = (b: Uint8Array, at: number) => b[at] | (b[at + 1] << 8);

// The position just after a chain of data sub-blocks with the sum of their lengths; null when the
// chain runs past the end.
function walkSubBlocks(b: Uint8Array, at: number): { end: number; length: number } | null {
  let length = 0;
  while (at < b.length) {
    const size = b[at];
    at += 1;
    if (size === 0) return { end: at, length };
    if (at + size > b.length) return null;
    length += size;
    at += size;
  }
  return null;
}

const ascii = (b: Uint8Array, at: number, n: number) => String.fromCharCode(...b.subarray(at, at + n));

export const averageFps = (frames: number, durationMs: number): number =>
  durationMs > 0 ? Math.round((frames * 10000) / durationMs) / 10 : 0;

export function parseGif(bytes: Uint8Array): GifMetadata {
  const b = bytes;
  if (b.length < 14) throw new GifParseError("GIF file is too small");
  const signature = ascii(b, 0, 6);
  if (signature !== "GIF87a" && signature !== "GIF89a") throw new GifParseError("Not a valid GIF87a/GIF89a stream");
  const width = u16(b, 6);
  const height = u16(b, 8);
  if (width === 0 || height === 0) throw new GifParseError("Invalid GIF dimensions");
  let gctOffset = -1;
  let gctSize = 0;
  let at = 13;
  if (b[10] & 0x80) {
    gctSize = 2 ** ((b[10] & 7) + 1);
    if (13 + gctSize * 3 > b.length) throw new GifParseError("Truncated GIF global color table");
    gctOffset = 13;
    at += gctSize * 3;
  }
  let colorCount = gctSize;
  let loopCount: number | null = null;
  let hasTransparency = false;
  let pending = { disposal: 0, delayCs: DEFAULT_DELAY_CS, transparentIndex: -1 };
  const frames: GifFrameInfo[] = [];

  walk: while (at < b.length) {
    const byte = b[at];
    if (byte === 0x3b) break;
    if (byte === 0x21) {
      if (at + 1 >= b.length) break;
      const label = b[at + 1];
      at += 2;
      if (label === 0xf9 && at < b.length && b[at] >= 4 && at + 5 <= b.length) {
        const packed = b[at + 1];
        const delay = u16(b, at + 2);
        const transparent = (packed & 1) !== 0;
        if (transparent) hasTransparency = true;
        pending = {
          disposal: (packed >> 2) & 7,
          delayCs: delay === 0 ? DEFAULT_DELAY_CS : delay,
          transparentIndex: transparent ? b[at + 4] : -1,
        };
      } else if (label === 0xff && at < b.length && b[at] === 11 && at + 12 <= b.length) {
        const id = ascii(b, at + 1, 11);
        const sub = at + 12;
        if ((id === "NETSCAPE2.0" || id === "ANIMEXTS1.0") && sub + 3 < b.length && b[sub] >= 3 && b[sub + 1] === 1) {
          loopCount = u16(b, sub + 2);
        }
      }
      const skipped = walkSubBlocks(b, at);
      if (!skipped) break;
      at = skipped.end;
      continue;
    }
    if (byte === 0x2c) {
      if (at + 10 > b.length) break;
      const packed = b[at + 9];
      const local = (packed & 0x80) !== 0;
      const localSize = local ? 2 ** ((packed & 7) + 1) : 0;
      let next = at + 10;
      if (local) {
        if (next + localSize * 3 > b.length) break walk;
        colorCount = Math.max(colorCount, localSize);
      }
      const tableOffset = local ? next : gctOffset;
      next += localSize * 3;
      if (next >= b.length) break;
      const lzwMinCodeSize = b[next];
      const data = walkSubBlocks(b, next + 1);
      if (!data) break;
      frames.push({
        index: frames.length,
        left: u16(b, at + 1),
        top: u16(b, at + 3),
        width: u16(b, at + 5),
        height: u16(b, at + 7),
        interlaced: (packed & 0x40) !== 0,
        disposal: pending.disposal,
        delayCs: pending.delayCs,
        transparentIndex: pending.transparentIndex,
        colorTableOffset: tableOffset,
        colorTableSize: local ? localSize : gctSize,
        lzwMinCodeSize,
        subBlocksOffset: next + 1,
        compressedLength: data.length,
      });
      pending = { disposal: 0, delayCs: DEFAULT_DELAY_CS, transparentIndex: -1 };
      at = data.end;
      continue;
    }
    at += 1;
  }
  if (frames.length === 0) throw new GifParseError("GIF contains no image frames");
  const frameDelaysCs = frames.map((f) => f.delayCs);
  const totalDurationMs = frameDelaysCs.reduce((sum, d) => sum + d, 0) * 10;
  return {
    width,
    height,
    frameCount: frames.length,
    frameDelaysCs,
    totalDurationMs,
    avgFps: averageFps(frames.length, totalDurationMs),
    loopCount,
    hasTransparency,
    colorCount: colorCount || 256,
    gctOffset,
    gctSize,
    frames,
  };
}
