// Small GIFs written byte by byte for the tests and benches: literal-only LZW (a clear code
// every two indices keeps the code width fixed), so any decoder reads them.

/**
 * @typedef {{ left?: number, top?: number, width: number, height: number, delay?: number, disposal?: number,
 *   transparent?: number, local?: number[][], interlaced?: boolean, indices?: number[], minCodeSize?: number,
 *   data?: number[] }} FrameSpec
 * @typedef {{ width: number, height: number, palette?: number[][] | null, loop?: number | null,
 *   frames: FrameSpec[], loopId?: string }} GifSpec
 */

const u16 = (v) => [v & 255, (v >> 8) & 255];
const tableBits = (size) => Math.max(1, Math.ceil(Math.log2(size)) - 1);
const table = (colors) => {
  const size = 2 ** (tableBits(colors.length) + 1);
  const out = [];
  for (let i = 0; i < size; i++) out.push(...(colors[i] ?? [0, 0, 0]));
  return out;
};

/** LZW codes for the indices, at a fixed width of minCodeSize + 1 bits. */
export function lzwLiterals(indices, minCodeSize = 2) {
  const clear = 1 << minCodeSize;
  const width = minCodeSize + 1;
  const codes = [];
  indices.forEach((index, i) => {
    if (i % 2 === 0) codes.push(clear);
    codes.push(index);
  });
  codes.push(clear + 1);
  const bytes = [];
  let buffer = 0;
  let bits = 0;
  for (const code of codes) {
    buffer |= code << bits;
    bits += width;
    while (bits >= 8) {
      bytes.push(buffer & 255);
      buffer >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) bytes.push(buffer & 255);
  return bytes;
}

const subBlocks = (data) => {
  const out = [];
  for (let i = 0; i < data.length; i += 255) {
    const chunk = data.slice(i, i + 255);
    out.push(chunk.length, ...chunk);
  }
  out.push(0);
  return out;
};

/** @param {GifSpec} spec @returns {Uint8Array} */
export function writeGif(spec) {
  const palette =
    spec.palette === undefined
      ? [
          [0, 0, 0],
          [255, 0, 0],
          [0, 255, 0],
          [0, 0, 255],
        ]
      : spec.palette;
  const out = [...Buffer.from("GIF89a"), ...u16(spec.width), ...u16(spec.height)];
  out.push(palette ? 0x80 | tableBits(palette.length) : 0, 0, 0);
  if (palette) out.push(...table(palette));
  if (spec.loop !== undefined && spec.loop !== null) {
    out.push(0x21, 0xff, 11, ...Buffer.from(spec.loopId ?? "NETSCAPE2.0"), 3, 1, ...u16(spec.loop), 0);
  }
  for (const f of spec.frames) {
    const transparent = f.transparent !== undefined;
    out.push(0x21, 0xf9, 4, ((f.disposal ?? 0) << 2) | (transparent ? 1 : 0), ...u16(f.delay ?? 10), transparent ? f.transparent : 0, 0);
    const packed = (f.local ? 0x80 | tableBits(f.local.length) : 0) | (f.interlaced ? 0x40 : 0);
    out.push(0x2c, ...u16(f.left ?? 0), ...u16(f.top ?? 0), ...u16(f.width), ...u16(f.height), packed);
    if (f.local) out.push(...table(f.local));
    const min = f.minCodeSize ?? 2;
    const data = f.data ?? lzwLiterals(f.indices ?? new Array(f.width * f.height).fill(1), min);
    out.push(min, ...subBlocks(data));
  }
  out.push(0x3b);
  return Uint8Array.from(out);
}
