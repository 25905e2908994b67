import { describe, expect, test } from "vitest";
import {
  boxFrom,
  commit,
  exportOutput,
  extend,
  freshHistory,
  freshSnapshot,
  hasContent,
  maskLongSide,
  redo,
  renderScale,
  undo,
  withPoint,
  withStroke,
  type Stroke,
} from "../src/workspaces/cutout/state";

describe("cutout screen rules", () => {
  test("the history keeps 50 steps back and redo returns what undo took", () => {
    let h = freshHistory();
    for (let i = 0; i < 51; i++) h = commit(h, withPoint(h.present, { x: i, y: 0, label: 1 }));
    expect(h.past.length).toBe(50);
    while (h.past.length) h = undo(h);
    expect(h.present.region.points.length).toBe(1); // the first edit's state: the empty start is gone
    expect(undo(h)).toBe(h);
    h = redo(h);
    expect(h.present.region.points.length).toBe(2);
    expect(commit(h, freshSnapshot()).future).toEqual([]);
  });

  test("erase strokes alone select nothing; boxes need two pixels a side", () => {
    const erase: Stroke = { mode: "erase", radius: 4, hardness: 0.8, points: [[1, 1]] };
    expect(hasContent(withStroke(freshSnapshot(), erase))).toBe(false);
    expect(hasContent(withStroke(freshSnapshot(), { ...erase, mode: "keep" }))).toBe(true);
    expect(boxFrom({ x: 10, y: 10 }, { x: 4, y: 2 })).toEqual({ x1: 4, y1: 2, x2: 10, y2: 10 });
    expect(boxFrom({ x: 10, y: 10 }, { x: 11, y: 40 })).toBeNull();
  });

  test("mask and render sizes follow the displayed size", () => {
    expect(maskLongSide(4000, 3000, 0, 2)).toBe(768);
    expect(maskLongSide(4000, 3000, 0.25, 1)).toBe(1000);
    expect(maskLongSide(4000, 3000, 1, 2)).toBe(1536);
    expect(renderScale(2560, 1000, null, 1)).toBe(1);
    expect(renderScale(3000, 2000, 0.25, 2)).toBeCloseTo(0.5);
    expect(renderScale(3000, 2000, null, 2)).toBeNull();
    expect(renderScale(8000, 2000, 0.01, 1)).toBeCloseTo(1024 / 8000);
  });

  test("strokes thin their points and exports go next to the source", () => {
    const s: Stroke = { mode: "keep", radius: 20, hardness: 0.8, points: [[0, 0]] };
    expect(extend(s, { x: 3, y: 0 })).toBe(false); // under 0.2 × radius
    expect(extend(s, { x: 4, y: 0 })).toBe(true);
    expect(exportOutput("/p/photo.final.jpg")).toBe("/p/photo.final_cutout.png");
    expect(exportOutput("/p/.hidden")).toBe("/p/.hidden_cutout.png");
  });
});
