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
  needsDetail,
  redo,
  renderScale,
  undo,
  withPoint,
  withStroke,
  type Stroke,
} from "../src/workspaces/cutout/state";
import { fitScale, visibleRect } from "../src/workspaces/shared/stage/geometry";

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

  test("zoomed in on a large image, a detail pass covers the visible part with a margin", () => {
    // 3,000 px shown at fit 0.25 on a 2x display: the base pass runs at half scale.
    const pane = { width: 806, height: 556 };
    const image = { width: 3000, height: 2000 };
    const fit = fitScale(pane, image);
    expect(fit).toBe(0.25);
    const scale = renderScale(3000, 2000, fit, 2);
    const home = visibleRect(pane, image, fit, { zoom: 1, pan: { x: 0, y: 0 } });
    expect(home).toEqual({ x: 0, y: 0, width: 3000, height: 2000 });
    expect(needsDetail(home, fit, 2, scale)).toBe(false); // below pixel for pixel
    // Zoomed to 100 %: the centre, a quarter larger, widened to 32 px; panned, kept within the image.
    const at100 = visibleRect(pane, image, fit, { zoom: 2, pan: { x: 0, y: 0 } });
    expect(at100).toEqual({ x: 480, y: 288, width: 2048, height: 1408 });
    expect(needsDetail(at100, fit * 2, 2, scale)).toBe(true);
    expect(visibleRect(pane, image, fit, { zoom: 2, pan: { x: 250, y: 0 } })).toEqual({ x: 0, y: 288, width: 2016, height: 1408 });
    expect(needsDetail(at100, fit * 2, 2, 1)).toBe(false); // the base pass is already full scale
    expect(needsDetail(null, fit * 2, 2, scale)).toBe(false);
    expect(visibleRect({ width: 0, height: 0 }, image, 1, { zoom: 1, pan: { x: 0, y: 0 } })).toBeNull();
  });
});
