import { readFileSync } from "node:fs";
import { afterEach, describe, expect, test, vi } from "vitest";
import { fixedCuts, gridCuts, namingPreview, splitPlan, tileSizeText, type CutSettings } from "../src/workspaces/split/plan";
import { removeBridge, stubBridge } from "./bridge";

// The back end's own cut table (tests/split/cuts_test.cpp reads the same file).
const table = JSON.parse(readFileSync(new URL("../../tests/fixtures/split/cuts.json", import.meta.url), "utf8")) as {
  grid: { length: number; count: number; cuts: number[] }[];
  fixed: { length: number; tile: number | null; cuts: number[] }[];
};

const grid = (rows: number, cols: number): CutSettings => ({
  modeKind: "grid",
  rows,
  cols,
  fixedAxis: "height",
  tileWidth: 1000,
  tileHeight: 1500,
});
const fixed = (fixedAxis: CutSettings["fixedAxis"], tileWidth: number, tileHeight: number): CutSettings => ({
  modeKind: "fixedSize",
  rows: 3,
  cols: 3,
  fixedAxis,
  tileWidth,
  tileHeight,
});

describe("cut positions match the back end", () => {
  test.each(table.grid)("grid: $length in $count", ({ length, count, cuts }) => expect(gridCuts(length, count)).toEqual(cuts));
  test.each(table.fixed)("fixed: $length by $tile", ({ length, tile, cuts }) => expect(fixedCuts(length, tile)).toEqual(cuts));
});

describe("splitPlan", () => {
  test("a 1000 × 750 image in 3 × 3 has tiles of 333 to 334 by 250", () => {
    const plan = splitPlan(1000, 750, grid(3, 3));
    expect(plan).toMatchObject({ xCuts: [0, 333, 667, 1000], yCuts: [0, 250, 500, 750], rows: 3, cols: 3, tileCount: 9, valid: true });
    expect(tileSizeText(plan)).toBe("333–334 × 250");
  });

  test.each([
    ["no pixels", 0, 100, grid(3, 3), "invalidInput"],
    ["a count out of range", 100, 100, grid(21, 2), "invalidInput"],
    ["a 1 × 1 grid", 100, 100, grid(1, 1), "singleTile"],
    ["20 columns over 10 pixels", 10, 100, grid(2, 20), "tooSmall"],
    ["16 × 16 tiles over 1000 × 1000 (3969 tiles)", 1000, 1000, fixed("both", 16, 16), "tooManyTiles"],
    ["a tile size below 1", 100, 100, fixed("width", 0.4, 1500), "invalidInput"],
  ] as const)("%s is refused", (_what, w, h, settings, error) => {
    const plan = splitPlan(w, h, settings);
    expect(plan.valid).toBe(false);
    expect(plan.error).toBe(error);
    expect(tileSizeText(plan)).toBe("—");
  });

  test.each([
    [1500, 2, [0, 1500, 3000]],
    [1000, 3, [0, 1000, 2000, 3000]],
    [2000, 2, [0, 2000, 3000]],
  ])("a 3000-pixel-high image by height %i gives %i rows", (tile, rows, cuts) => {
    const plan = splitPlan(800, 3000, fixed("height", 999, tile));
    expect(plan).toMatchObject({ rows, cols: 1, yCuts: cuts, xCuts: [0, 800], valid: true });
  });

  test("a grid of 400 tiles is allowed; sizes are rounded as sent", () => {
    expect(splitPlan(400, 400, grid(20, 20))).toMatchObject({ tileCount: 400, valid: true });
    expect(splitPlan(100, 100, grid(2.4, 3.6))).toMatchObject({ rows: 2, cols: 4 });
    expect(splitPlan(1000, 100, fixed("width", 399.6, 7))).toMatchObject({ xCuts: [0, 400, 800, 1000], yCuts: [0, 100] });
  });
});

test("naming preview: first and last tile, at least two digits", () => {
  expect(namingPreview("beach.png", 9, "png")).toBe("beach_01.png … beach_09.png");
  expect(namingPreview("scan.tif", 120, "jpeg")).toBe("scan_001.jpg … scan_120.jpg");
  expect(namingPreview(".png", 1, "webp")).toBe(".png_01.webp");
  expect(namingPreview("", 4, "webp")).toBe("image_01.webp … image_04.webp");
});

describe("the split list", () => {
  afterEach(removeBridge);
  async function load() {
    vi.resetModules();
    stubBridge(undefined, (p) => `asset://localhost/${p}`);
    return import("../src/workspaces/split/state");
  }
  const item = (id: string, width: number, status: string, format: string | null = "png") =>
    ({
      id,
      path: `/p/${id}.png`,
      name: `${id}.png`,
      directory: "/p",
      sizeBytes: 10,
      width,
      height: 300,
      src: "",
      format,
      status,
      error: null,
      bytesOut: null,
      outputPath: null,
      outputSrc: null,
      elapsedMs: null,
      pages: 1,
      bitDepth: 8,
      hasAlpha: false,
      outputFormat: null,
      warnings: [],
      outputDir: null,
      firstOutput: null,
      outputs: [],
      rows: null,
      cols: null,
      tileCount: null,
    }) as never;

  test("a run takes the eligible images not done, or all eligible again; a fixed height sends no width", async () => {
    const { DEFAULT_PARAMS, candidates, requestFor, actionLabelKey } = await load();
    const list = [item("a", 300, "done"), item("b", 2, "pending"), item("c", 300, "pending", null), item("d", 300, "error")];
    // b is too narrow for three columns, c has no format.
    expect(candidates(list, DEFAULT_PARAMS).map((i: { id: string }) => i.id)).toEqual(["d"]);
    const allDone = [item("a", 300, "done"), item("b", 2, "pending"), item("e", 300, "done")];
    expect(candidates(allDone, DEFAULT_PARAMS).map((i: { id: string }) => i.id)).toEqual(["a", "e"]);
    expect(actionLabelKey(allDone, DEFAULT_PARAMS)).toBe("split.rerun");
    const output = { saveMode: "custom", outputDir: "/out", suffixEnabled: false, suffix: "" } as const;
    const params = { ...DEFAULT_PARAMS, modeKind: "fixedSize", fixedAxis: "height" } as const;
    expect(requestFor(list[0], params, output)).toEqual({
      input: "/p/a.png",
      mode: { kind: "fixedSize", tileWidth: null, tileHeight: 1500 },
      format: "original",
      quality: 92,
      background: "#FFFFFF",
      saveMode: "subfolder",
      outputDir: null,
    });
    expect(requestFor(list[0], { ...DEFAULT_PARAMS, saveMode: "custom" }, output).outputDir).toBe("/out");
  });

  test("the closing toast sums the tiles of the done images; a cancel outweighs failures", async () => {
    const { closing } = await load();
    const outcome = (tileCount: number) => ({ tileCount }) as never;
    expect(closing({ done: 2, failed: 0, cancelled: 0 }, [outcome(9), outcome(4)])).toEqual({
      kind: "success",
      key: "split.toast.done",
      count: 2,
      values: { tiles: 13 },
    });
    expect(closing({ done: 1, failed: 1, cancelled: 0 }, [outcome(9)])).toEqual({
      kind: "warning",
      key: "problem.split.partial",
      count: 2,
      values: { done: 1, failed: 1, tiles: 9 },
    });
    expect(closing({ done: 0, failed: 2, cancelled: 0 }, []).key).toBe("split.toast.failed");
    expect(closing({ done: 0, failed: 1, cancelled: 1 }, []).key).toBe("batch.toast.cancelled");
  });
});
