// The mockup's slots and canvas-wide settings as a pure reducer: a screenshot placed, a device
// chosen, per-device settings changed, single and multi mode, the framing and everything reset.
// Alongside, the catalog queries the screen's controls make.
import type { MockupCatalog } from "../../commands/types";
import {
  DEFAULT_CANVAS_BACKGROUND,
  DEFAULT_DEVICE_SETTINGS,
  DEFAULT_SHADOW,
  MULTI_DEVICE_TEMPLATES,
  categoryOfSelection,
  defaultScreenFitForCategory,
  effectiveVariantForSelection,
  pickInitialDeviceForImage,
  type BackgroundConfig,
  type CanvasPreset,
  type DeviceCategory,
  type DeviceEntry,
  type DeviceSelection,
  type DeviceSettings,
  type MultiDeviceTemplate,
  type ShadowConfig,
  type VariantEntry,
} from "../../mockup/layout";

export interface MockupItem {
  name: string;
  path: string | null;
  url: string;
  sizeBytes: number;
  width: number;
  height: number;
}

// What a screenshot's transparency asks of its window (read from its pixels when it is placed).
export interface ScreenshotLook {
  corners: boolean;
  margin: boolean;
}
const OPAQUE: ScreenshotLook = { corners: false, margin: false };

export interface Slot {
  id: string;
  item: MockupItem | null;
  shot: HTMLImageElement | null;
  look?: ScreenshotLook;
  device: DeviceSelection;
  settings: DeviceSettings;
  zIndex: number;
  fitChosen: boolean; // the user picked the screen fit: a device change keeps it
  windowStyleChosen?: boolean; // the user set the window radius or shadow
  framelessStyleChosen?: boolean; // the user styled the plain card
}

export interface MockupScene {
  slots: Slot[];
  selected: number;
  mode: "single" | "multi";
  templateId: string;
  canvasPreset: CanvasPreset;
  exportScale: number;
  background: BackgroundConfig;
  backgroundImage: HTMLImageElement | null;
  shadow: ShadowConfig;
}

export type CanvasSettings = Pick<MockupScene, "canvasPreset" | "exportScale" | "background" | "backgroundImage" | "shadow">;

const CANVAS_DEFAULTS: CanvasSettings = {
  canvasPreset: "4:3",
  exportScale: 1,
  background: DEFAULT_CANVAS_BACKGROUND,
  backgroundImage: null,
  shadow: DEFAULT_SHADOW,
};
export const INITIAL_SCENE: MockupScene = { slots: [], selected: 0, mode: "single", templateId: "duo-phone-overlap", ...CANVAS_DEFAULTS };

export type SceneAction =
  | { type: "select"; index: number }
  | { type: "canvas"; change: Partial<CanvasSettings> }
  | { type: "settings"; change: Partial<DeviceSettings> }
  | { type: "device"; next: DeviceSelection; devices: readonly DeviceEntry[] }
  | {
      type: "place";
      item: MockupItem;
      shot: HTMLImageElement | null;
      look: ScreenshotLook;
      target?: number;
      devices: readonly DeviceEntry[];
    }
  | { type: "mode"; next: "single" | "multi"; template: string; devices: readonly DeviceEntry[] }
  | { type: "reset"; devices: readonly DeviceEntry[] }
  | { type: "resetFraming" }
  | { type: "clear" };

let slotCounter = 0;
const newSlotId = () => `slot-${++slotCounter}`;

const SINGLE_FRAMING = { deviceScale: 0.8, offsetX: 0, offsetY: 0, rotationDeg: 0 };
const templateOf = (id: string) => MULTI_DEVICE_TEMPLATES.find((x) => x.id === id) ?? MULTI_DEVICE_TEMPLATES[1];
const fitFor = (category: DeviceCategory) => (category === "none" ? "cover" : defaultScreenFitForCategory(category));

// The window and card styles a screenshot's transparency asks for, unless the user chose them.
function styledFor(slot: Slot): Slot {
  const look = slot.shot ? (slot.look ?? OPAQUE) : OPAQUE;
  const settings = slot.windowStyleChosen
    ? slot.settings
    : { ...slot.settings, screenWindowRadius: look.corners ? 0 : 12, screenWindowShadow: !look.margin };
  const device =
    slot.device.kind === "procedural" && slot.device.shell === "card-plain" && !slot.framelessStyleChosen
      ? { ...slot.device, cornerRadius: look.corners ? 0 : 12 }
      : slot.device;
  return { ...slot, settings, device };
}

// Slot N of a template keeps slot N's screenshot and screen settings; its device stays when the
// category is the template's, else the best of that category for its screenshot.
export function buildSlotsFromMultiTemplate(
  template: MultiDeviceTemplate,
  current: readonly Slot[],
  devices: readonly DeviceEntry[],
): Slot[] {
  return template.slots.map((t, i) => {
    const old = current[i];
    const oldCategory = old ? categoryOfSelection(old.device, devices) : null;
    const keep = old && oldCategory === t.category;
    const device = keep ? old.device : pickInitialDeviceForImage(devices, old?.item?.width || null, old?.item?.height || null, t.category);
    const screenFit = old && (old.fitChosen || keep) ? old.settings.screenFit : defaultScreenFitForCategory(t.category);
    return {
      id: old?.id ?? newSlotId(),
      item: old?.item ?? null,
      shot: old?.shot ?? null,
      look: old?.look,
      device,
      zIndex: t.zIndex,
      fitChosen: old?.fitChosen ?? false,
      settings: {
        ...(old?.settings ?? DEFAULT_DEVICE_SETTINGS),
        screenFit,
        deviceScale: t.deviceScale,
        offsetX: t.offsetX,
        offsetY: t.offsetY,
        rotationDeg: t.rotationDeg,
      },
    };
  });
}

// The framing the layout itself gives: the centred device in single mode, the template's in multi.
const framingOf = (scene: MockupScene, i: number) =>
  (scene.mode === "multi" ? templateOf(scene.templateId).slots[i] : undefined) ?? SINGLE_FRAMING;

export function hasCustomFraming(scene: MockupScene): boolean {
  return scene.slots.some((slot, i) => {
    const f = framingOf(scene, i),
      s = slot.settings;
    return (
      Math.abs(s.offsetX - f.offsetX) > 0.002 ||
      Math.abs(s.offsetY - f.offsetY) > 0.002 ||
      Math.abs(s.rotationDeg - f.rotationDeg) > 0.05 ||
      Math.abs(s.deviceScale - f.deviceScale) > 0.005 ||
      Math.abs(s.screenPanX) > 0.002 ||
      Math.abs(s.screenPanY) > 0.002
    );
  });
}

const selectedIndex = (scene: MockupScene) => Math.min(scene.selected, scene.slots.length - 1);
const updateSelected = (scene: MockupScene, change: (slot: Slot) => Slot): MockupScene => ({
  ...scene,
  slots: scene.slots.map((s, i) => (i === selectedIndex(scene) ? change(s) : s)),
});

function chooseDevice(slot: Slot, next: DeviceSelection, devices: readonly DeviceEntry[]): Slot {
  const category = categoryOfSelection(next, devices);
  const sameCard = slot.device.kind === "procedural" && slot.device.shell === "card-plain" && category === "none";
  const chosen = {
    ...slot,
    device: next,
    framelessStyleChosen: slot.framelessStyleChosen || sameCard,
    settings: slot.fitChosen ? slot.settings : { ...slot.settings, screenFit: fitFor(category) },
  };
  // A card chosen afresh takes the screenshot's own look; a card being styled keeps its values.
  return category === "none" && !sameCard ? styledFor(chosen) : chosen;
}

// A screenshot into the named slot, else the first empty one, else the selected one, else the first.
function place(scene: MockupScene, a: Extract<SceneAction, { type: "place" }>): MockupScene {
  // No selection (-1) means the first empty slot, as when no slot is named.
  const target = a.target !== undefined && a.target >= 0 ? a.target : undefined;
  const all = scene.slots;
  let slots: Slot[];
  let selected = scene.selected;
  if (all.length === 0) {
    const device = pickInitialDeviceForImage(a.devices, a.item.width || null, a.item.height || null);
    slots = [
      styledFor({
        id: newSlotId(),
        item: a.item,
        shot: a.shot,
        look: a.look,
        device,
        zIndex: 0,
        fitChosen: false,
        settings: { ...DEFAULT_DEVICE_SETTINGS, screenFit: fitFor(categoryOfSelection(device, a.devices)) },
      }),
    ];
  } else {
    const empty = all.findIndex((s) => !s.item);
    const index = target ?? (empty >= 0 ? empty : Math.min(Math.max(scene.selected, 0), all.length - 1));
    slots = all.map((s, i) =>
      i === index
        ? styledFor({ ...s, item: a.item, shot: a.shot, look: a.look, settings: { ...s.settings, screenPanX: 0, screenPanY: 0 } })
        : s,
    );
    // In multi mode the slot that took the screenshot is the one being edited next.
    if (scene.mode === "multi") selected = index;
  }
  return { ...scene, slots, selected: target ?? selected };
}

function switchMode(scene: MockupScene, next: "single" | "multi", template: string, devices: readonly DeviceEntry[]): MockupScene {
  const first = scene.slots[0];
  const slots =
    next === "multi"
      ? buildSlotsFromMultiTemplate(templateOf(template), scene.slots, devices)
      : first
        ? [{ ...first, zIndex: 0, settings: { ...first.settings, ...SINGLE_FRAMING } }]
        : [];
  return { ...scene, mode: next, templateId: template, slots, selected: 0 };
}

// Back to the defaults: single mode, the canvas-wide values, the first slot's device picked afresh.
function reset(scene: MockupScene, devices: readonly DeviceEntry[]): MockupScene {
  const first = scene.slots[0];
  let slots: Slot[] = [];
  if (first) {
    const device = pickInitialDeviceForImage(devices, first.item?.width || null, first.item?.height || null);
    slots = [
      {
        ...first,
        device,
        zIndex: 0,
        fitChosen: false,
        settings: { ...DEFAULT_DEVICE_SETTINGS, screenFit: fitFor(categoryOfSelection(device, devices)) },
      },
    ];
  }
  return { ...scene, ...CANVAS_DEFAULTS, mode: "single", selected: 0, slots };
}

export function sceneReducer(scene: MockupScene, action: SceneAction): MockupScene {
  switch (action.type) {
    case "select":
      return { ...scene, selected: action.index };
    case "canvas":
      return { ...scene, ...action.change };
    case "settings": {
      const { change } = action;
      const windowStyle = change.screenWindowRadius !== undefined || change.screenWindowShadow !== undefined;
      return updateSelected(scene, (s) => ({
        ...s,
        fitChosen: s.fitChosen || !!change.screenFit,
        windowStyleChosen: s.windowStyleChosen || windowStyle,
        settings: { ...s.settings, ...change },
      }));
    }
    case "device":
      return updateSelected(scene, (s) => chooseDevice(s, action.next, action.devices));
    case "place":
      return place(scene, action);
    case "mode":
      return switchMode(scene, action.next, action.template, action.devices);
    case "reset":
      return reset(scene, action.devices);
    case "resetFraming":
      return {
        ...scene,
        slots: scene.slots.map((slot, i) => {
          const { deviceScale, offsetX, offsetY, rotationDeg } = framingOf(scene, i);
          return { ...slot, settings: { ...slot.settings, deviceScale, offsetX, offsetY, rotationDeg, screenPanX: 0, screenPanY: 0 } };
        }),
      };
    case "clear":
      return { ...scene, slots: [], selected: 0, mode: "single" };
  }
}

export function catalogDevices(catalog: MockupCatalog | null): DeviceEntry[] {
  return catalog?.manifest.devices ?? [];
}

export function findVariant(devices: readonly DeviceEntry[], selection: DeviceSelection): VariantEntry | null {
  if (selection.kind !== "raster") return null;
  const variant = devices.find((d) => d.id === selection.deviceId)?.variants.find((v) => v.id === selection.variantId);
  return variant ? effectiveVariantForSelection(variant, selection.rotated) : null;
}

// The colour swatches: the variants of the orientation on show, or all when the device has none of it.
export function swatchVariants(device: DeviceEntry, selection: DeviceSelection, devices: readonly DeviceEntry[]): VariantEntry[] {
  const orientation = findVariant(devices, selection)?.orientation;
  const same = device.variants.filter((v) => v.orientation === orientation);
  return same.length > 0 ? same : device.variants;
}
