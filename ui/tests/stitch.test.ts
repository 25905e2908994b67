import { describe, expect, test } from "vitest";
import { layoutTree, stitchLayout, type LayoutItem, type LayoutNode, type LayoutSettings } from "../src/workspaces/stitch/layout";
import { outputPath, placeInSlot } from "../src/workspaces/stitch/placement";
import { dragShares, templatesFor } from "../src/workspaces/stitch/templates";

const SETTINGS: LayoutSettings = {
  freeDirection: "vertical",
  freeAlignBasis: "matchMin",
  freeCustomSize: 1200,
  freeGridColumns: 2,
  freeGridFit: "contain",
  freeGridCellRatio: "1:1",
  freeLastRowAlign: "left",
  ratioPreset: "1:1",
  ratioCustomW: 4,
  ratioCustomH: 5,
  ratioResolutionMode: "auto",
  ratioCustomLongEdge: 2048,
  padding: 0,
  gap: 0,
  radius: 0,
  format: "png",
};

const item = (id: string, width: number, height: number, rotate = 0): LayoutItem => ({ id, width, height, rotate, fitOverride: "default" });

const rects = (slots: { x: number; y: number; width: number; height: number }[]) =>
  slots.map(({ x, y, width, height }) => [x, y, width, height]);

describe("free layouts", () => {
  test("a vertical strip takes the smallest oriented width, rotation included", () => {
    const plain = stitchLayout("free", [item("a", 1000, 500), item("b", 500, 1000)], SETTINGS, null);
    expect([plain.canvasWidth, plain.canvasHeight]).toEqual([500, 1250]);
    expect(rects(plain.slots)).toEqual([
      [0, 0, 500, 250],
      [0, 250, 500, 1000],
    ]);
    expect(plain.slots.every((s) => s.fit === "contain")).toBe(true);
    const turned = stitchLayout("free", [item("a", 1000, 500), item("b", 500, 1000, 90)], SETTINGS, null);
    expect([turned.canvasWidth, turned.canvasHeight]).toEqual([1000, 1000]);
    expect(turned.slots.map((s) => s.height)).toEqual([500, 500]);
  });

  test("padding, gap and radius in a horizontal strip and a centred grid", () => {
    const s = { ...SETTINGS, freeDirection: "horizontal" as const, padding: 10, gap: 4, radius: 500 };
    const strip = stitchLayout("free", [item("a", 200, 100), item("b", 100, 100)], s, null);
    expect([strip.canvasWidth, strip.canvasHeight]).toEqual([10 + 200 + 4 + 100 + 10, 120]);
    expect(rects(strip.slots)).toEqual([
      [10, 10, 200, 100],
      [214, 10, 100, 100],
    ]);
    expect(strip.slots.map((slot) => slot.radius)).toEqual([50, 50]);

    const grid = {
      ...SETTINGS,
      freeDirection: "grid" as const,
      freeGridColumns: 2,
      gap: 10,
      freeGridFit: "cover" as const,
      freeGridCellRatio: "4:3" as const,
      freeLastRowAlign: "center" as const,
      freeAlignBasis: "custom" as const,
      freeCustomSize: 400,
    };
    const three = stitchLayout("free", [item("a", 10, 10), item("b", 10, 10), item("c", 10, 10)], grid, null);
    expect([three.canvasWidth, three.canvasHeight]).toEqual([810, 610]);
    expect(rects(three.slots)).toEqual([
      [0, 0, 400, 300],
      [410, 0, 400, 300],
      [205, 310, 400, 300],
    ]);
    expect(three.slots.every((slot) => slot.fit === "cover")).toBe(true);

    // Contain rows are as high as their tallest image at the cell width; an override wins.
    const contain = { ...SETTINGS, freeDirection: "grid" as const, freeAlignBasis: "matchMax" as const };
    const items = [item("a", 400, 200), item("b", 200, 400), { ...item("c", 100, 100), fitOverride: "cover" as const }];
    const rows = stitchLayout("free", items, contain, null);
    expect(rects(rows.slots)).toEqual([
      [0, 0, 400, 800],
      [400, 0, 400, 800],
      [0, 800, 400, 400],
    ]);
    expect(rows.slots.map((slot) => slot.fit)).toEqual(["contain", "contain", "cover"]);
    const first = stitchLayout("free", items, { ...contain, freeGridFit: "cover", freeGridCellRatio: "first" }, null);
    expect(first.slots.map((slot) => slot.height)).toEqual([200, 200, 200]);
  });
});

describe("ratio collages", () => {
  const four = [item("a", 800, 600), item("b", 800, 600), item("c", 800, 600), item("d", 800, 600)];
  test("fixed resolutions and aspects", () => {
    const tree = templatesFor(4)[0].tree;
    const square = stitchLayout("ratio", four, { ...SETTINGS, ratioResolutionMode: "4096" }, tree);
    expect([square.canvasWidth, square.canvasHeight]).toEqual([4096, 4096]);
    const wide = stitchLayout("ratio", four, { ...SETTINGS, ratioResolutionMode: "4096", ratioPreset: "16:9" }, tree);
    expect([wide.canvasWidth, wide.canvasHeight]).toEqual([4096, 2304]);
    expect(wide.slots.every((slot) => slot.fit === "cover")).toBe(true);
    expect(wide.dividers).toHaveLength(3);
  });

  test("auto resolution keeps every image at its size and stays within 1080..4096", () => {
    const two = templatesFor(2)[0].tree; // side by side on a square: each half is 500 × 1000 of 1000
    const auto = stitchLayout("ratio", [item("a", 800, 2000), item("b", 800, 2000)], SETTINGS, two);
    expect(auto.canvasWidth).toBe(1600); // min(800 / 0.5, 2000 / 1), the same for both slots
    const small = stitchLayout("ratio", [item("a", 10, 10), item("b", 10, 10)], SETTINGS, two);
    expect(small.canvasWidth).toBe(1080);
  });

  test("a gap too large for its node is reduced; extra tree slots are dropped", () => {
    const tree: LayoutNode = {
      kind: "split",
      direction: "row",
      weights: [1, 1, 1],
      children: [
        { kind: "leaf", slot: 0 },
        { kind: "leaf", slot: 1 },
        { kind: "leaf", slot: 2 },
      ],
    };
    const cells = layoutTree(tree, { x: 0, y: 0, width: 200, height: 50 }, 120).cells;
    expect(cells[1].x - (cells[0].x + cells[0].width)).toBe(98);
    expect(cells[2].x + cells[2].width).toBe(200);
    const twoOfThree = stitchLayout("ratio", [item("a", 10, 10), item("b", 10, 10)], SETTINGS, tree);
    expect(twoOfThree.slots.map((slot) => slot.slotIndex)).toEqual([0, 1]);
  });
});

test("templates for large counts fill rows in order", () => {
  const ids = templatesFor(10).map((t) => t.id);
  expect(ids).toEqual(["10-rows-3", "10-cols-3"]);
  const rows = templatesFor(10)[0].tree;
  expect(rows.kind === "split" && rows.children.map((c) => (c.kind === "split" ? c.children.length : 1))).toEqual([4, 3, 3]);
  expect(templatesFor(12).map((t) => t.id)).toEqual(["12-rows-3", "12-cols-3"]);
  expect(templatesFor(20).map((t) => t.id)).toEqual(["20-rows-4", "20-cols-4"]);
  expect(templatesFor(13).map((t) => t.id)).toEqual(["13-rows-4", "13-cols-4", "13-rows-3"]);
});

test("dragging a divider stops at the minimum share and snaps near the middle", () => {
  const [first, second] = dragShares([0.5, 0.5], 0, 0.9);
  expect(first).toBeCloseTo(0.85);
  expect(second).toBeCloseTo(0.15);
  expect(dragShares([0.3, 0.7], 0, 0.19)).toEqual([0.5, 0.5]);
  const three = dragShares([1 / 3, 1 / 3, 1 / 3], 1, -1);
  expect(three[1]).toBeCloseTo(0.15);
  expect(three[1] + three[2]).toBeCloseTo(2 / 3);
});

describe("warnings and the output path", () => {
  test.each([
    ["png", 20000, 20000, ["maxPixels"]],
    ["webp", 17000, 100, ["webpLimit"]],
    ["jpeg", 17000, 100, []],
    ["jpeg", 70000, 10, ["jpegLimit"]],
  ] as const)("%s %i × %i", (format, width, height, warnings) => {
    const layout = stitchLayout("free", [item("a", width, height)], { ...SETTINGS, format, freeAlignBasis: "matchMax" }, null);
    expect(layout.warnings).toEqual(warnings);
  });

  test.each([
    ["/photos", "summer.png", "jpeg", "/photos/summer.jpg"],
    ["/photos", "  ", "jpeg", "/photos/stitched.jpg"],
    ["/photos", 'a/b:c*?"<>|d', "webp", "/photos/abcd.webp"],
    [null, "x.y.z", "png", "x.y.png"],
  ] as const)("%s + %s as %s", (folder, name, format, want) => {
    expect(outputPath(folder, name, format)).toBe(want);
  });
});

test("cover placement zooms and pans by half the overflow", () => {
  const image = { width: 400, height: 100, rotate: 0, panX: -1, panY: 0, zoom: 1 };
  const left = placeInSlot(image, { width: 100, height: 100, fit: "cover" });
  expect([left.left, left.top, left.overflowX]).toEqual([0, 0, 300]);
  const zoomed = placeInSlot({ ...image, panX: 0, zoom: 2 }, { width: 100, height: 100, fit: "cover" });
  expect([zoomed.left, zoomed.top, zoomed.width]).toEqual([-350, -50, 800]);
  const contained = placeInSlot({ ...image, rotate: 90 }, { width: 200, height: 200, fit: "contain" });
  expect([contained.left, contained.top, contained.width, contained.height]).toEqual([75, 0, 50, 200]);
});
