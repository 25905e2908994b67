// GIF image data: LZW codes of variable width, least significant bit first. The output never
// grows past the buffer it is given, whatever the stream says.

export interface LzwScratch {
  prefix: Uint16Array;
  suffix: Uint8Array;
  stack: Uint8Array;
}

export const lzwScratch = (): LzwScratch => ({
  prefix: new Uint16Array(4096),
  suffix: new Uint8Array(4096),
  stack: new Uint8Array(4097),
});

// The data sub-blocks starting at `offset`, joined, up to `length` bytes.
export function joinSubBlocks(bytes: Uint8Array, offset: number, length: number): Uint8Array {
  const out = new Uint8Array(length);
  let at = offset;
  let filled = 0;
  while (filled < length && at < bytes.length) {
    const size = bytes[at++];
    if (size === 0) break;
    const take = Math.min(size, length - filled, bytes.length - at);
    out.set(bytes.subarray(at, at + take), filled);
    filled += take;
    at += size;
  }
  return filled === length ? out : out.subarray(0, filled);
}

// Fills `out` with colour indices; what the stream does not reach stays 0. Answers how many
// indices the stream produced.
export function decodeLzw(data: Uint8Array, minCodeSize: number, out: Uint8Array, scratch: LzwScratch = lzwScratch()): number {
  out.fill(0);
  if (minCodeSize < 2 || minCodeSize > 11 || data.length === 0) return 0;
  const { prefix, suffix, stack } = scratch;
  const clear = 1 << minCodeSize;
  const end = clear + 1;
  let width = minCodeSize + 1;
  let mask = (1 << width) - 1;
  let next = clear + 2;
  let previous = -1;
  let first = 0;
  let bits = 0;
  let buffer = 0;
  let written = 0;
  let at = 0;
  for (let i = 0; i < clear; i++) {
    prefix[i] = 0;
    suffix[i] = i;
  }
  while (written < out.length) {
    while (bits < width && at < data.length) {
      buffer |= data[at++] << bits;
      bits += 8;
    }
    if (bits < width) break;
    const code = buffer & mask;
    buffer >>>= width;
    bits -= width;
    if (code === clear) {
      width = minCodeSize + 1;
      mask = (1 << width) - 1;
      next = clear + 2;
      previous = -1;
      continue;
    }
    if (code === end) break;
    if (previous === -1) {
      if (code >= clear) break;
      out[written++] = code;
      previous = code;
      first = code;
      continue;
    }
    if (code > next) break;
    let top = 0;
    let walk = code;
    if (code === next) {
      stack[top++] = first;
      walk = previous;
    }
    while (walk >= clear && top < stack.length) {
      stack[top++] = suffix[walk];
      walk = prefix[walk];
    }
    if (top >= stack.length) break;
    first = walk;
    stack[top++] = first;
    while (top > 0 && written < out.length) out[written++] = stack[--top];
    if (next < 4096) {
      prefix[next] = previous;
      suffix[next] = first;
      next += 1;
      if (next > mask && width < 12) {
        width += 1;
        mask = (1 << width) - 1;
      }
    }
    previous = code;
  }
  return written;
}
