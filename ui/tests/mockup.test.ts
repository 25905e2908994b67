import { describe, expect, it } from "vitest";
import { readFileSync } from "node:fs";
import { ART_BACKGROUND_PRESETS } from "../src/mockup/artPresets";
import {
  buildMockupOutputPath,
  canvasDimensionsForPreset,
  effectiveVariantForSelection,
  matchPositionPreset,
  pickInitialDeviceForImage,
  placeDevice,
  shellBarHeight,
  type DeviceEntry,
  type VariantEntry,
} from "../src/mockup/layout";
import { BUNDLED_SNAPSHOT_MANIFEST } from "../src/mockup/snapshot";
import { SPIN, flipSpinStart, springStep } from "../src/workspaces/mockup/motion";
import { cornerScale, dragOffset, panStep, previewLongSide } from "../src/workspaces/mockup/stageMath";

const devices = BUNDLED_SNAPSHOT_MANIFEST.devices as unknown as DeviceEntry[];

// The table the renderer's placement is tested against too (tests/mockup/render_test.cpp).
const table = JSON.parse(readFileSync(new URL("../../tests/fixtures/mockup/placement.json", import.meta.url), "utf8")) as {
  place: {
    natural: [number, number];
    canvas: [number, number];
    deviceScale: number;
    offsetX: number;
    offsetY: number;
    placement: [number, number, number, number];
  }[];
  shellBar: { shell: Parameters<typeof shellBarHeight>[0]; screenshotWidth: number; height: number }[];
  canvas: { preset: string; scale: number; size: [number, number] }[];
};

describe("mockup layout maths", () => {
  it("places devices as the renderer does", () => {
    // Same cases as the back end's placement test.
    expect(placeDevice(60, 100, 1920, 1440, { deviceScale: 1, offsetX: 0, offsetY: 0 })).toEqual({
      x: 528,
      y: 0,
      width: 864,
      height: 1440,
    });
    expect(placeDevice(60, 100, 1920, 1440, { deviceScale: 2, offsetX: 0, offsetY: 0 })).toEqual({
      x: 399,
      y: -216,
      width: 1123,
      height: 1872,
    });
    expect(placeDevice(60, 100, 1920, 1440, { deviceScale: 1, offsetX: -1, offsetY: 0 }).x).toBe(-624);
    expect(placeDevice(1, 100000, 1920, 1440, { deviceScale: 0.8, offsetX: 0, offsetY: 0 }).width).toBe(16);
  });

  it("places devices, sizes bars and canvases as the shared table says", () => {
    expect(table.place.length).toBeGreaterThan(0);
    for (const c of table.place) {
      const p = placeDevice(c.natural[0], c.natural[1], c.canvas[0], c.canvas[1], c);
      expect([p.x, p.y, p.width, p.height], JSON.stringify(c)).toEqual(c.placement);
    }
    for (const c of table.shellBar) expect(shellBarHeight(c.shell, c.screenshotWidth), JSON.stringify(c)).toBe(c.height);
    for (const c of table.canvas) {
      const size = canvasDimensionsForPreset(c.preset, c.scale);
      expect([size.width, size.height], JSON.stringify(c)).toEqual(c.size);
    }
  });

  it("sizes canvases and bars", () => {
    expect(canvasDimensionsForPreset("9:16", 2)).toEqual({ width: 2160, height: 3840 });
    expect(canvasDimensionsForPreset("16:10", 1)).toEqual({ width: 1920, height: 1440 });
    expect(shellBarHeight("safari-light", 1290)).toBe(54);
    expect(shellBarHeight("safari-dark", 600)).toBe(36);
    expect(shellBarHeight("card-plain", 1290)).toBe(0);
  });

  it("turns a rotated variant's screen as the renderer does", () => {
    const v = devices[0].variants[0] as VariantEntry;
    const r = effectiveVariantForSelection(v, true);
    expect(r.frameSize).toEqual({ width: v.frameSize.height, height: v.frameSize.width });
    expect(r.screen).toEqual({
      x: v.screen.y,
      y: v.frameSize.width - v.screen.x - v.screen.width,
      width: v.screen.height,
      height: v.screen.width,
    });
  });

  it("picks a portrait phone for a phone screenshot and a laptop for a wide one", () => {
    const phone = pickInitialDeviceForImage(devices, 1179, 2556);
    expect(phone.kind === "raster" && devices.find((d) => d.id === phone.deviceId)?.category).toBe("phone");
    expect(phone.kind === "raster" && phone.rotated).toBe(false);
    const wide = pickInitialDeviceForImage(devices, 2880, 1800);
    expect(wide.kind === "raster" && devices.find((d) => d.id === wide.deviceId)?.category).toBe("laptop");
    expect(pickInitialDeviceForImage([], 100, 100)).toMatchObject({ kind: "procedural", shell: "safari-light" });
    expect(pickInitialDeviceForImage(devices, 100, 100, "none")).toMatchObject({ shell: "card-plain", showBorder: false });
  });

  it("names outputs and matches position presets", () => {
    expect(buildMockupOutputPath("/shots/home.screen.png", "jpeg", "   ", null)).toBe("/shots/home.screen-mockup.jpg");
    expect(buildMockupOutputPath("/shots/a.png", "webp", "-x", "/out/")).toBe("/out/a-x.webp");
    expect(matchPositionPreset({ deviceScale: 1.07, offsetX: 0.17, offsetY: 0.155, rotationDeg: -4.2 })).toBe("corner");
    expect(matchPositionPreset({ deviceScale: 0.8, offsetX: 0.02, offsetY: 0, rotationDeg: 0 })).toBeNull();
  });

  it("carries the back end's art presets and snapshot", () => {
    const config = (name: string) => readFileSync(new URL(`../../config/${name}`, import.meta.url), "utf8");
    expect(ART_BACKGROUND_PRESETS).toEqual(JSON.parse(config("mockup-art-presets.json")));
    expect(ART_BACKGROUND_PRESETS).toHaveLength(48);
    expect(devices).toHaveLength(14);
    expect(BUNDLED_SNAPSHOT_MANIFEST.assetsBaseUrl).toBe("https://downloads.velmora.app/device-frames/assets");
  });
});

describe("multi-device templates", () => {
  it("keep each slot's screenshot and fit a new device where the category changes", async () => {
    const { buildSlotsFromMultiTemplate } = await import("../src/workspaces/mockup/state");
    const { MULTI_DEVICE_TEMPLATES, DEFAULT_DEVICE_SETTINGS } = await import("../src/mockup/layout");
    const phone = pickInitialDeviceForImage(devices, 1179, 2556);
    const item = { name: "a.png", path: "/a.png", url: "a", sizeBytes: 1, width: 1179, height: 2556 };
    const current = [{ id: "slot-1", item, shot: null, device: phone, settings: DEFAULT_DEVICE_SETTINGS, zIndex: 0, fitChosen: false }];
    const template = MULTI_DEVICE_TEMPLATES.find((t) => t.id === "laptop-phone-right")!;
    const slots = buildSlotsFromMultiTemplate(template, current, devices);
    expect(slots).toHaveLength(2);
    expect(slots[0].item).toBe(item);
    const first = slots[0].device;
    expect(first.kind === "raster" && devices.find((d) => d.id === first.deviceId)?.category).toBe("laptop");
    expect(slots[0].settings.screenFit).toBe("window");
    expect(slots[0].settings).toMatchObject({ deviceScale: 0.82, offsetX: -0.06, offsetY: -0.02 });
    expect(slots[1]).toMatchObject({ item: null, zIndex: 1 });
    const overlap = buildSlotsFromMultiTemplate(MULTI_DEVICE_TEMPLATES[1], current, devices);
    expect(overlap[0].device).toBe(phone); // the category stays: so does the device
  });
});

describe("device bar", () => {
  it("offers the colours of the orientation on show", async () => {
    const { swatchVariants } = await import("../src/workspaces/mockup/state");
    const base = devices[0].variants[0] as VariantEntry;
    const landscape = { ...base, id: "wide", orientation: "landscape" as const };
    const device = { ...devices[0], variants: [base, landscape, { ...base, id: "gold" }] } as DeviceEntry;
    const pick = (variantId: string, rotated = false) =>
      swatchVariants(device, { kind: "raster", deviceId: device.id, variantId, rotated }, [device]).map((v) => v.id);
    expect(pick(base.id)).toEqual([base.id, "gold"]);
    expect(pick("wide")).toEqual(["wide"]);
    // A portrait-only device turned on its side has no landscape colours: all of them show.
    const portrait = { ...device, variants: [base, { ...base, id: "gold" }] } as DeviceEntry;
    expect(
      swatchVariants(portrait, { kind: "raster", deviceId: device.id, variantId: base.id, rotated: true }, [portrait]).map((v) => v.id),
    ).toEqual([base.id, "gold"]);
  });
});

describe("stage pointer maths", () => {
  it.each([
    [0, 0.01, 0, true], // within the snap band: exactly the centre
    [0.1, -0.085, 0.015, false], // just outside it
    [0.5, 0.2, 0.55, false], // clamped to the stage's travel
    [-0.3, -0.4, -0.55, false],
  ])("offset %d moved %d gives %d", (start, moved, value, snapped) => {
    expect(dragOffset(start, moved)).toEqual({ value, snapped });
  });

  it("scales by the ratio of distances, clamped and rounded to three decimals", () => {
    expect(cornerScale(0.8, 200, 250)).toBe(1);
    expect(cornerScale(0.8, 200, 20)).toBe(0.4);
    expect(cornerScale(1, 3, 9)).toBe(0.9); // a start under 10 pixels counts as 10
    expect(cornerScale(0.8, 300, 1000)).toBe(1.3);
    expect(cornerScale(0.8, 300, 301)).toBe(0.803);
  });

  it("pans twice the movement over the screen, reversed for cover, within -1..1", () => {
    expect(panStep(0, 50, 200, "window")).toBe(0.5);
    expect(panStep(0, 50, 200, "cover")).toBe(-0.5);
    expect(panStep(0, 10, 10, "window")).toBe(0.5); // screens under 40 pixels count as 40
    expect(panStep(0.9, 100, 200, "window")).toBe(1);
  });

  it("glides to the value set within a second, barely overshooting", () => {
    let [pos, vel, peak] = [0, 0, 0];
    for (let i = 0; i < 60; i++) {
      [pos, vel] = springStep(pos, vel, 1, 1 / 60);
      peak = Math.max(peak, pos);
    }
    expect(Math.abs(pos - 1)).toBeLessThan(1e-3);
    expect(peak).toBeLessThan(1.02);
  });

  it.each([
    [900, 2, false, 1800],
    [900, 2, true, 1800], // already under the lighter limit
    [1500, 2, false, 3000],
    [1500, 2, true, 2200], // dragging or scrubbing draws lighter
    [1500, 3, false, 3840],
    [1500, 0, false, 1500], // an unknown pixel ratio counts as 1
    [1500, 5, true, 2200],
    [200, 1, true, 640], // never below 640
  ])("draws a %d pixel stage at ratio %d (light %s) %d pixels long", (shown, ratio, light, long) => {
    expect(previewLongSide(shown, ratio, light)).toBe(long);
  });
});

describe("orientation flip spin", () => {
  const portrait = { width: 400, height: 800 };
  it.each([
    ["to landscape", portrait, { width: 1000, height: 500 }, { deg: 90, scale: 0.8 }],
    ["to portrait", { width: 1000, height: 500 }, portrait, { deg: -90, scale: 1.25 }],
    ["a much smaller device", portrait, { width: 1800, height: 900 }, { deg: 90, scale: 0.55 }],
    ["a much larger device", { width: 1800, height: 900 }, { width: 200, height: 400 }, { deg: -90, scale: 1.85 }],
    ["same orientation", portrait, { width: 300, height: 700 }, null],
    ["from a square", { width: 500, height: 500 }, portrait, null],
  ])("%s", (_, before, after, start) => {
    expect(flipSpinStart(before, after)).toEqual(start);
  });

  it("spins a quarter turn home within a second, overshooting by under two degrees", () => {
    let [pos, vel, low] = [90, 0, 90];
    for (let i = 0; i < 60; i++) {
      [pos, vel] = springStep(pos, vel, 0, 1 / 60, SPIN);
      low = Math.min(low, pos);
    }
    expect(Math.abs(pos)).toBeLessThan(0.05);
    expect(low).toBeLessThan(0); // a softer spring than the glide: it swings past a little
    expect(low).toBeGreaterThan(-2);
  });
});

describe("mockup scene reducer", () => {
  const item = (width: number, height: number) => ({ name: "s.png", path: "/s.png", url: "u", sizeBytes: 1, width, height });
  const shot = {} as HTMLImageElement;

  it("places screenshots, styles their windows by transparency and keeps them across modes", async () => {
    const { INITIAL_SCENE, sceneReducer } = await import("../src/workspaces/mockup/slots");
    let scene = sceneReducer(INITIAL_SCENE, {
      type: "place",
      item: item(1179, 2556),
      shot,
      look: { corners: true, margin: false },
      devices,
    });
    expect(scene.slots).toHaveLength(1);
    const [first] = scene.slots;
    const device = first.device;
    expect(device.kind === "raster" && devices.find((d) => d.id === device.deviceId)?.category).toBe("phone");
    expect([first.settings.screenWindowRadius, first.settings.screenWindowShadow]).toEqual([0, true]);
    scene = sceneReducer(scene, { type: "mode", next: "multi", template: "duo-phone-overlap", devices });
    expect(scene.slots.length).toBeGreaterThan(1);
    expect(scene.slots[0].item).toBe(first.item);
    // The next screenshot goes to the first empty slot; a named slot is selected.
    scene = sceneReducer(scene, { type: "place", item: item(100, 100), shot, look: { corners: false, margin: false }, devices });
    expect(scene.slots[1].item?.width).toBe(100);
    scene = sceneReducer(scene, {
      type: "place",
      item: item(200, 200),
      shot: null,
      look: { corners: true, margin: true },
      target: 1,
      devices,
    });
    expect([scene.selected, scene.slots[1].item?.width, scene.slots[1].settings.screenWindowRadius]).toEqual([1, 200, 12]);
    scene = sceneReducer(scene, { type: "mode", next: "single", template: scene.templateId, devices });
    expect([scene.slots.length, scene.slots[0].item, scene.slots[0].settings.deviceScale, scene.selected]).toEqual([1, first.item, 0.8, 0]);
  });

  it("marks the user's own choices, tells custom framing and resets", async () => {
    const { INITIAL_SCENE, hasCustomFraming, sceneReducer } = await import("../src/workspaces/mockup/slots");
    let scene = sceneReducer(INITIAL_SCENE, {
      type: "place",
      item: item(1920, 1080),
      shot,
      look: { corners: false, margin: false },
      devices,
    });
    scene = sceneReducer(scene, { type: "settings", change: { screenFit: "contain", offsetX: 0.2 } });
    scene = sceneReducer(scene, { type: "canvas", change: { canvasPreset: "1:1", exportScale: 2 } });
    expect([scene.slots[0].fitChosen, scene.slots[0].windowStyleChosen, hasCustomFraming(scene)]).toEqual([true, false, true]);
    expect(hasCustomFraming(sceneReducer(scene, { type: "resetFraming" }))).toBe(false);
    const reset = sceneReducer(scene, { type: "reset", devices });
    expect([reset.canvasPreset, reset.exportScale, reset.slots[0].fitChosen, reset.slots[0].settings.offsetX, reset.mode]).toEqual([
      "4:3",
      1,
      false,
      0,
      "single",
    ]);
    expect(sceneReducer(scene, { type: "clear" }).slots).toEqual([]);
  });
});
