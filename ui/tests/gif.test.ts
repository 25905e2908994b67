// The GIF editor's pure parts: the block walker, LZW and the frame player on small written GIFs,
// and the edit model's orientation, crop geometry, output size, timing plan, clock and history.
import { describe, expect, it } from "vitest";
import { parseGif } from "../src/workspaces/gif/parse";
import { decodeLzw } from "../src/workspaces/gif/lzw";
import { checkpointStride, FramePlayer, GifPlayerError, previewSize, type Surfaces } from "../src/workspaces/gif/player";
import { writeGif, lzwLiterals } from "./gifWriter.mjs";

// Pictures are plain copies of the composition, so tests read pixels; `made` counts composites.
function plainSurfaces() {
  const s = {
    made: 0,
    released: 0,
    opened: null as null | [number, number],
    open(w: number, h: number) {
      s.opened = [w, h];
    },
    picture(c: Uint8ClampedArray) {
      s.made += 1;
      return c.slice();
    },
    release() {
      s.released += 1;
    },
    close() {},
  };
  return s satisfies Surfaces<Uint8ClampedArray>;
}
const pixel = (p: Uint8ClampedArray | null, width: number, x: number, y: number) =>
  p ? Array.from(p.subarray((y * width + x) * 4, (y * width + x) * 4 + 4)) : null;
const RED = [255, 0, 0, 255],
  GREEN = [0, 255, 0, 255],
  BLUE = [0, 0, 255, 255],
  BLACK = [0, 0, 0, 255],
  NONE = [0, 0, 0, 0];

describe("parsing", () => {
  const header = (w: number, h: number, flags = 0) => Uint8Array.from([...Buffer.from("GIF89a"), w, 0, h, 0, flags, 0, 0, 0x3b]);
  it.each([
    ["too small", Uint8Array.from(Buffer.from("GIF89a")), "GIF file is too small"],
    ["another signature", Uint8Array.from([...Buffer.from("GIF88a"), 1, 0, 1, 0, 0, 0, 0, 0x3b]), "Not a valid GIF87a/GIF89a stream"],
    ["a zero width", header(0, 4), "Invalid GIF dimensions"],
    ["a global table past the end", header(4, 4, 0x87), "Truncated GIF global color table"],
    ["no image", header(4, 4), "GIF contains no image frames"],
  ])("refuses %s", (_what, bytes, message) => {
    expect(() => parseGif(bytes)).toThrow(message);
  });

  it("reads timing, disposal, transparency, tables and the loop count", () => {
    const meta = parseGif(
      writeGif({
        width: 8,
        height: 6,
        loop: 0,
        frames: [
          { width: 8, height: 6, delay: 0 },
          {
            width: 2,
            height: 2,
            left: 3,
            top: 1,
            delay: 7,
            disposal: 2,
            transparent: 0,
            interlaced: true,
            local: new Array(16).fill([9, 9, 9]),
          },
        ],
      }),
    );
    expect(meta).toMatchObject({
      width: 8,
      height: 6,
      frameCount: 2,
      frameDelaysCs: [10, 7],
      totalDurationMs: 170,
      avgFps: 11.8,
      loopCount: 0,
      hasTransparency: true,
      colorCount: 16,
      gctOffset: 13,
      gctSize: 4,
    });
    expect(meta.frames[0]).toMatchObject({ disposal: 0, transparentIndex: -1, colorTableOffset: 13, colorTableSize: 4, lzwMinCodeSize: 2 });
    expect(meta.frames[1]).toMatchObject({ left: 3, top: 1, disposal: 2, transparentIndex: 0, interlaced: true, colorTableSize: 16 });
    expect(meta.frames[1].colorTableOffset).toBeGreaterThan(13 + 12);
  });

  it.each([
    ["no application block", undefined, "NETSCAPE2.0", null],
    ["a loop count", 3, "NETSCAPE2.0", 3],
    ["the other identifier", 5, "ANIMEXTS1.0", 5],
    ["an unknown identifier", 5, "XXXXXXXX1.0", null],
  ])("loop count with %s", (_what, loop, loopId, expected) => {
    expect(parseGif(writeGif({ width: 2, height: 2, loop, loopId, frames: [{ width: 2, height: 2 }] })).loopCount).toBe(expected);
  });

  it("keeps the frames before a truncated one, and 256 colours without any table", () => {
    const whole = writeGif({
      width: 2,
      height: 2,
      palette: null,
      frames: [
        { width: 2, height: 2 },
        { width: 2, height: 2 },
      ],
    });
    const meta = parseGif(whole.subarray(0, whole.length - 6));
    expect(meta.frameCount).toBe(1);
    expect(meta).toMatchObject({ colorCount: 256, gctOffset: -1, gctSize: 0 });
    expect(meta.frames[0].colorTableOffset).toBe(-1);
  });
});

describe("LZW", () => {
  it.each([
    ["literal indices", lzwLiterals([1, 2, 3, 0, 1]), 2, 5, [1, 2, 3, 0, 1]],
    ["output past the buffer is cut", lzwLiterals([1, 2, 3, 1, 2, 3]), 2, 4, [1, 2, 3, 1]],
    ["data running out leaves zeros", lzwLiterals([3, 3, 3, 3]).slice(0, 1), 2, 4, [3, 0, 0, 0]],
    ["a code size outside 2..11", lzwLiterals([1, 1]), 12, 2, [0, 0]],
    // clear, 1, then code 7 (two above the next free code 6) stops decoding
    ["a code above the next free one", [0b1100_1100, 0b0000_0001 | (7 << 1)], 2, 3, [1, 0, 0]],
    // clear, 1, then 6 (the next free code): the previous string plus its first index
    ["the next free code", [0b1000_1100, 0b0000_0001], 2, 3, [1, 1, 1]],
  ])("%s", (_what, data, min, size, expected) => {
    const out = new Uint8Array(size);
    decodeLzw(Uint8Array.from(data as number[]), min, out);
    expect(Array.from(out)).toEqual(expected);
  });
});

describe("frame player", () => {
  it("composites: clipping, transparency, disposal to background and to previous, interlacing", () => {
    const bytes = writeGif({
      width: 4,
      height: 4,
      frames: [
        { width: 4, height: 4, indices: new Array(16).fill(1) },
        // 3×3 at (2,2): clipped to 2×2; index 0 transparent; restored afterwards
        { left: 2, top: 2, width: 3, height: 3, transparent: 0, disposal: 3, indices: [2, 0, 2, 2, 2, 2, 2, 2, 2] },
        { left: 0, top: 0, width: 1, height: 4, disposal: 2, interlaced: true, indices: [3, 2, 3, 2] },
        { left: 3, top: 0, width: 1, height: 1, indices: [0] },
      ],
    });
    const s = plainSurfaces();
    const player = new FramePlayer(bytes, s);
    const f1 = player.getFrame(1);
    expect([pixel(f1, 4, 2, 2), pixel(f1, 4, 3, 2), pixel(f1, 4, 3, 3), pixel(f1, 4, 1, 1)]).toEqual([GREEN, RED, GREEN, RED]);
    // interlaced rows 0, 2 take the first two indices (pass 0 row 0, pass 2 row 2), rows 1, 3 the rest
    const f2 = player.getFrame(2);
    expect([0, 1, 2, 3].map((y) => pixel(f2, 4, 0, y))).toEqual([BLUE, BLUE, GREEN, GREEN]);
    expect(pixel(f2, 4, 2, 2)).toEqual(RED); // frame 1's region restored
    const f3 = player.getFrame(3);
    expect([pixel(f3, 4, 0, 0), pixel(f3, 4, 0, 3), pixel(f3, 4, 3, 0)]).toEqual([NONE, NONE, BLACK]);
  });

  it("decodes the rows that truncated data holds and leaves the rest at index 0", () => {
    const data = lzwLiterals(new Array(16).fill(2)).slice(0, 6);
    const player = new FramePlayer(writeGif({ width: 4, height: 4, frames: [{ width: 4, height: 4, data }] }), plainSurfaces());
    const f = player.getFrame(0);
    expect(pixel(f, 4, 0, 0)).toEqual(GREEN);
    expect(pixel(f, 4, 3, 3)).toEqual(BLACK);
  });

  it("seeks back from the nearest checkpoint, never from where it stood", () => {
    const frames = Array.from({ length: 300 }, () => ({ width: 4, height: 4 }));
    const s = plainSurfaces();
    const player = new FramePlayer(writeGif({ width: 4, height: 4, frames }), s);
    expect(player.stride).toBe(16);
    player.getFrame(250);
    expect(player.checkpointFrames()).toEqual(Array.from({ length: 15 }, (_, i) => 16 * (i + 1)));
    s.made = 0;
    player.getFrame(40); // from the checkpoint at 32
    expect(s.made).toBe(8);
    s.made = 0;
    player.getFrame(10); // no checkpoint below: from the start
    expect(s.made).toBe(11);
    expect(s.released).toBeGreaterThan(0); // the cache keeps 120
  });

  it("keeps checkpoints within their memory budget on a large screen", () => {
    const counting = { ...plainSurfaces(), picture: () => new Uint8ClampedArray(0) };
    const frames = Array.from({ length: 200 }, () => ({ width: 1, height: 1 }));
    const player = new FramePlayer(writeGif({ width: 2000, height: 2000, frames }), counting);
    player.getFrame(199);
    expect([player.stride, player.checkpointFrames()]).toEqual([50, [50, 100]]);
  });

  it("prewarms short animations only, and draws nothing after disposal", () => {
    const player = new FramePlayer(
      writeGif({ width: 2, height: 2, frames: Array.from({ length: 5 }, () => ({ width: 2, height: 2 })) }),
      plainSurfaces(),
    );
    let clock = 0;
    expect(player.prewarmChunk(6, () => (clock += 4))).toBe(true);
    while (player.prewarmChunk()) {
      /* the rest */
    }
    expect(player.fullyCached).toBe(true);
    player.dispose();
    expect(player.getFrame(0)).toBeNull();
    const long = new FramePlayer(
      writeGif({ width: 2, height: 2, frames: Array.from({ length: 121 }, () => ({ width: 2, height: 2 })) }),
      plainSurfaces(),
    );
    expect(long.prewarmChunk()).toBe(false);
    expect(long.fullyCached).toBe(false);
  });

  it("refuses a screen past the pixel cap before allocating, and skips a huge frame rectangle", () => {
    const s = plainSurfaces();
    expect(() => new FramePlayer(writeGif({ width: 65535, height: 65535, frames: [{ width: 1, height: 1 }] }), s)).toThrow(GifPlayerError);
    expect(s.opened).toBeNull();
    const huge = writeGif({ width: 4, height: 4, frames: [{ width: 65535, height: 65535, interlaced: true, data: lzwLiterals([1, 1]) }] });
    expect(pixel(new FramePlayer(huge, plainSurfaces()).getFrame(0), 4, 0, 0)).toEqual(NONE);
  });

  it.each([
    [2000, 1000, 100, [960, 480]],
    [2000, 1000, 300, [720, 360]],
    [1000, 2000, 301, [270, 540]],
    [300, 200, 500, [300, 200]],
  ])("preview of %i×%i with %i frames", (w, h, n, [pw, ph]) => {
    expect(previewSize(w, h, n)).toEqual({ width: pw, height: ph });
  });

  it("spaces checkpoints by the memory budget", () => {
    expect([checkpointStride(4, 4, 120), checkpointStride(1000, 1000, 1000), checkpointStride(100, 100, 2000)]).toEqual([0, 125, 84]);
  });
});
