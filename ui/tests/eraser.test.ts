import { describe, expect, test } from "vitest";
import {
  approach,
  brushDiameter,
  fitScale,
  maxZoom,
  overlaySize,
  toImage,
  wheelFactor,
  zoomAbout,
  zoomPercent,
} from "../src/workspaces/shared/stage/geometry";
import { defaultRadius, exportTarget, extend, largestRadius, type PendingStroke } from "../src/workspaces/eraser/state";

describe("editing stage geometry", () => {
  test("fit, zoom range and read-out", () => {
    expect(fitScale({ width: 1056, height: 856 }, { width: 4000, height: 3000 })).toBeCloseTo(0.25);
    expect(fitScale({ width: 1000, height: 800 }, { width: 100, height: 50 })).toBe(2); // never above 2
    expect(fitScale({ width: 100, height: 100 }, { width: 1200, height: 1200 })).toBeCloseTo(0.1); // at least 120 px
    expect(fitScale({ width: 0, height: 500 }, { width: 10, height: 10 })).toBe(1);
    expect(maxZoom(0.05, 2)).toBeCloseTo(12.5);
    expect(maxZoom(0.5, 1)).toBe(8);
    expect(zoomPercent(0.25, 2, 2)).toBe(100);
  });

  test("the point under the pointer stays put through a wheel zoom, and pointers map to image pixels", () => {
    const pane = { width: 800, height: 600 };
    const image = { width: 4000, height: 3000 };
    const fit = fitScale(pane, image);
    const view = { zoom: 1.5, pan: { x: 30, y: -20 } };
    const pointer = { x: 620, y: 140 };
    const about = { x: pointer.x - pane.width / 2, y: pointer.y - pane.height / 2 };
    const before = toImage(pointer, pane, image, fit, view);
    const zoomed = zoomAbout(view, wheelFactor(-100, 0, false), fit, 1, about);
    expect(zoomed.zoom).toBeGreaterThan(view.zoom);
    const after = toImage(pointer, pane, image, fit, zoomed);
    expect(after.x).toBeCloseTo(before.x, 6);
    expect(after.y).toBeCloseTo(before.y, 6);
    // The pane's centre, unpanned, is the image's centre; the zoom is held within its range.
    expect(toImage({ x: 400, y: 300 }, pane, image, fit, { zoom: 1, pan: { x: 0, y: 0 } })).toEqual({ x: 2000, y: 1500 });
    expect(zoomAbout(view, 0.001, fit, 1).zoom).toBe(0.25);
    expect(wheelFactor(10, 1, true)).toBeCloseTo(Math.exp(-160 * 0.012)); // lines are 16 px
    expect(wheelFactor(5000, 0, false)).toBeCloseTo(Math.exp(-600 * 0.0022)); // at most 600 px
  });

  test("the eased approach snaps onto its target", () => {
    let view = { zoom: 1, pan: { x: 0, y: 0 } };
    const target = { zoom: 2, pan: { x: 40, y: -40 } };
    view = approach(view, target, 1000); // dt held at 50 ms
    expect(view.zoom).toBeCloseTo(1 + (1 - Math.exp(-1.1)), 6);
    for (let i = 0; i < 200 && view.zoom !== target.zoom; i++) view = approach(view, target, 16);
    expect(view).toEqual(target);
  });

  test("brush cursor and overlay canvas sizes", () => {
    expect(brushDiameter(2, 0.5)).toBe(8);
    expect(brushDiameter(30, 0.5)).toBe(30);
    expect(overlaySize({ width: 4000, height: 3000 })).toEqual({ width: 1536, height: 1152, scale: 0.384 });
    expect(overlaySize({ width: 300, height: 200 }).scale).toBe(1);
  });
});

describe("eraser rules", () => {
  test.each([
    [4000, 3000, 60, 220],
    [300, 200, 10, 60],
    [0, 0, 28, 120],
  ])("a %i x %i image: radius %i, largest %i", (w, h, radius, largest) => {
    expect(defaultRadius(w, h)).toBe(radius);
    expect(largestRadius(w, h)).toBe(largest);
  });

  test("a stroke takes a point once the pointer has moved 0.18 of the radius (at least 1.5 px)", () => {
    const stroke: PendingStroke = { mode: "erase", radius: 20, points: [[10, 10]] };
    expect(extend(stroke, { x: 13, y: 10 })).toBe(false);
    expect(extend(stroke, { x: 13.6, y: 10 })).toBe(true);
    const fine: PendingStroke = { mode: "erase", radius: 2, points: [[0, 0]] };
    expect(extend(fine, { x: 1.4, y: 0 })).toBe(false);
    expect(extend(fine, { x: 1.5, y: 0 })).toBe(true);
  });

  test("exports follow the source's format next to it", () => {
    expect(exportTarget("/p/holiday.photo.JPG", "jpeg")).toEqual({ format: "jpeg", output: "/p/holiday.photo_erased.jpg" });
    expect(exportTarget("/p/a.webp", "webp")).toEqual({ format: "webp", output: "/p/a_erased.webp" });
    expect(exportTarget("/p/scan.tiff", "tiff")).toEqual({ format: "png", output: "/p/scan_erased.png" });
    expect(exportTarget("/p/.hidden", "png")).toEqual({ format: "png", output: "/p/.hidden_erased.png" });
  });
});
