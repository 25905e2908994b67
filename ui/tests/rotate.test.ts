import { afterEach, describe, expect, test, vi } from "vitest";
import { removeBridge, stubBridge } from "./bridge";

async function load() {
  vi.resetModules();
  stubBridge();
  return import("../src/workspaces/rotate/state");
}

afterEach(removeBridge);

// 2 × 2 matrices acting on screen coordinates (x right, y down).
type M = [number, number, number, number];
// Entries are 0 or ±1; `+ 0` keeps -0 out of the comparisons.
const mul = (a: M, b: M): M => [
  a[0] * b[0] + a[1] * b[2] + 0,
  a[0] * b[1] + a[1] * b[3] + 0,
  a[2] * b[0] + a[3] * b[2] + 0,
  a[2] * b[1] + a[3] * b[3] + 0,
];
const rot = (deg: number): M => {
  const r = (deg * Math.PI) / 180;
  return [Math.round(Math.cos(r)) + 0, -Math.round(Math.sin(r)) + 0, Math.round(Math.sin(r)) + 0, Math.round(Math.cos(r)) + 0];
};
const mirror = (h: boolean, v: boolean): M => [h ? -1 : 1, 0, 0, v ? -1 : 1];
// What the back end writes: the turn first, then the horizontal and vertical mirrors.
const written = (t: { rotate: number; flipH: boolean; flipV: boolean }): M => mul(mirror(t.flipH, t.flipV), rot(t.rotate));
// What a CSS transform list draws: the rightmost function applies first.
function drawn(css: string): M {
  let m: M = [1, 0, 0, 1];
  for (const [, fn, args] of css.matchAll(/(\w+)\(([^)]*)\)/g)) {
    const n = args.split(",").map((a) => parseFloat(a));
    const f: M = fn === "rotate" ? rot(n[0]) : [Math.sign(n[0]), 0, 0, Math.sign(n[1] ?? n[0])];
    m = mul(m, f);
  }
  return m;
}

describe("orientations", () => {
  test("a sequence of turns and mirrors as shown is the orientation written, and the preview draws it", async () => {
    const state = await load();
    const steps = [90, -90, 180, "h", "v"] as const;
    let seed = 7;
    for (let run = 0; run < 200; run += 1) {
      let t = state.UNCHANGED;
      let shown: M = [1, 0, 0, 1];
      for (let i = 0; i < 6; i += 1) {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        const step = steps[seed % steps.length];
        if (typeof step === "number") {
          t = state.turned(t, step);
          shown = mul(rot(step), shown);
        } else {
          t = state.flipped(t, step);
          shown = mul(mirror(step === "h", step === "v"), shown);
        }
        expect(written(t)).toEqual(shown);
        expect(drawn(String(state.previewStyle({ transform: t, width: 40, height: 30 }).transform ?? ""))).toEqual(shown);
        expect(state.isUnchanged(t)).toBe(shown.join() === "1,0,0,1");
      }
    }
  });

  test("flip H then +90 is a quarter turn with flip V; a half turn with both flips is unchanged", async () => {
    const state = await load();
    const quarter = state.turned(state.flipped(state.UNCHANGED, "h"), 90);
    expect(quarter).toEqual({ rotate: 90, flipH: false, flipV: true });
    expect(state.turned(state.turned(state.turned(quarter, 90), 90), -90)).toEqual({ rotate: 180, flipH: true, flipV: false });
    expect(state.isUnchanged({ rotate: 180, flipH: true, flipV: true })).toBe(true);
  });

  test("a quarter turn's preview scales the turned picture into the 4:3 box", async () => {
    const state = await load();
    const t = { rotate: 90 as const, flipH: false, flipV: false };
    expect(state.previewStyle({ transform: t, width: 400, height: 300 }).transform).toBe("scale(1, 1) rotate(90deg) scale(0.7500)");
    expect(state.previewStyle({ transform: t, width: 300, height: 400 }).transform).toBe("scale(1, 1) rotate(90deg) scale(1.3333)");
    expect(state.previewStyle({ transform: t, width: 100, height: 100 }).transform).toBe("scale(1, 1) rotate(90deg)");
    expect(state.previewStyle({ transform: t, width: 0, height: 0 }).transform).toBe("scale(1, 1) rotate(90deg) scale(0.7500)");
  });
});

describe("output plans", () => {
  const original = { saveMode: "original" as const, outputDir: null, suffixEnabled: false, suffix: "-rotated" };
  test.each([
    ["a.JPG", "overwrite", original, { output: "/p/a.JPG", format: "jpeg", overwrite: true }],
    ["s.heic", "overwrite", original, { output: "/p/s.jpg", format: "jpeg", overwrite: false }],
    ["s.tif", "overwrite", original, { output: "/p/s.png", format: "png", overwrite: false }],
    ["a.JPG", "new", original, { output: "/p/a-rotated.jpg", format: "jpeg", overwrite: false }],
    [
      "a.png",
      "new",
      { ...original, saveMode: "custom" as const, outputDir: "/P" },
      { output: "/P/a-rotated.png", format: "png", overwrite: false },
    ],
    [
      "a.png",
      "new",
      { ...original, saveMode: "custom" as const, outputDir: "/q" },
      { output: "/q/a.png", format: "png", overwrite: false },
    ],
    [
      "s.heic",
      "new",
      { ...original, saveMode: "custom" as const, outputDir: "/p/" },
      { output: "/p/s.jpg", format: "jpeg", overwrite: false },
    ],
  ] as const)("%s, %s", async (name, target, settings, expected) => {
    const state = await load();
    const item = state.rotateItemOf({ path: `/p/${name}`, name, sizeBytes: 1, width: 4, height: 3 }, "x");
    expect(
      state.plan(item, { target, quality: 92 }, { ...settings, suffix: settings.saveMode === "custom" ? "" : settings.suffix }),
    ).toEqual(expected);
  });

  test("only changed cards are sent; unchanged ones are skipped; an overwritten card is the new file", async () => {
    const state = await load();
    const a = state.rotateItemOf({ path: "/p/a.png", name: "a.png", sizeBytes: 10, width: 4, height: 3 }, "x");
    const b = state.rotateItemOf({ path: "/p/b.png", name: "b.png", sizeBytes: 10, width: 4, height: 3 }, "x");
    expect(state.prepare([a, b])).toEqual({ run: [], aside: [] });
    const turnedA = state.withTransform(a, { rotate: 90, flipH: false, flipV: false });
    const { run, aside } = state.prepare([turnedA, b]);
    expect(run.map((i) => i.name)).toEqual(["a.png"]);
    expect(aside.map((i) => [i.name, i.status])).toEqual([["b.png", "skipped"]]);
    expect(state.requestFor(turnedA, { target: "overwrite", quality: 92 }, original)).toEqual({
      input: "/p/a.png",
      output: "/p/a.png",
      rotate: 90,
      flipH: false,
      flipV: false,
      format: "png",
      quality: 92,
      overwrite: true,
    });
    const outcome = {
      input: "/p/a.png",
      output: "/p/a.png",
      overwritten: true,
      format: "png" as const,
      sourceFormat: "png" as const,
      width: 3,
      height: 4,
      sourceWidth: 4,
      sourceHeight: 3,
      bytesIn: 10,
      bytesOut: 12,
      quality: 92,
      lossless: false,
      elapsedMs: 5,
      warnings: [],
    };
    const after = state.applyResult(turnedA, { kind: "done", outcome }, "failed");
    expect(after).toMatchObject({ status: "done", overwritten: true, width: 3, height: 4, sizeBytes: 12, transform: state.UNCHANGED });
    expect(state.prepare([after])).toEqual({ run: [], aside: [] });
    // A new turn forgets the remembered output when it was the source itself.
    expect(state.withTransform(after, { rotate: 180, flipH: false, flipV: false }).outputPath).toBeNull();
  });
});
