// The mockup workspace's state (memory only: everything resets with the application): the
// screenshot, the device slot, the canvas-wide values, export options and the catalog with the
// frame images loaded so far.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import {
  assetUrl, desktop, errorText, mockupEnsureDeviceAssets, mockupGetCatalog, mockupSyncCatalog, onMockupCatalogUpdated,
  openDialog, probeImages,
} from "../../commands";
import type { MockupCatalog } from "../../commands/types";
import { useI18n } from "../../i18n/I18nProvider";
import { notify } from "../../shell/toast";
import { unreadableReason } from "../shared/unreadable";
import {
  DEFAULT_CANVAS_BACKGROUND, DEFAULT_DEVICE_SETTINGS, DEFAULT_SHADOW, MOCKUP_EXTENSIONS, categoryOfSelection,
  MULTI_DEVICE_TEMPLATES, defaultScreenFitForCategory, effectiveVariantForSelection, pickInitialDeviceForImage, variantKey,
  type MultiDeviceTemplate,
  type BackgroundConfig, type CanvasPreset, type DeviceCategory, type DeviceEntry, type DeviceSelection,
  type DeviceSettings, type ShadowConfig, type VariantEntry,
} from "../../mockup/layout";

export interface MockupItem {
  name: string;
  path: string | null;
  url: string;
  sizeBytes: number;
  width: number;
  height: number;
}

export interface FrameImages {
  frame: HTMLImageElement;
  maskAlpha: HTMLCanvasElement;
}

export interface ExportOptions {
  format: "png" | "jpeg" | "webp";
  quality: number;
  location: "original" | "folder";
  folder: string | null;
  suffix: string;
}

export function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    // The local-file scheme answers with CORS headers, so the mask's pixels can be read.
    image.crossOrigin = "anonymous";
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(`cannot load ${url}`));
    image.src = url;
  });
}

// The mask's grey level as alpha, at most 1024 pixels on the long side.
function maskToAlpha(mask: HTMLImageElement): HTMLCanvasElement {
  const k = Math.min(1, 1024 / Math.max(mask.naturalWidth, mask.naturalHeight));
  const c = document.createElement("canvas");
  c.width = Math.max(1, Math.round(mask.naturalWidth * k));
  c.height = Math.max(1, Math.round(mask.naturalHeight * k));
  const ctx = c.getContext("2d")!;
  ctx.drawImage(mask, 0, 0, c.width, c.height);
  const data = ctx.getImageData(0, 0, c.width, c.height);
  for (let i = 0; i < data.data.length; i += 4) {
    data.data[i + 3] = data.data[i];
    data.data[i] = data.data[i + 1] = data.data[i + 2] = 255;
  }
  ctx.putImageData(data, 0, 0);
  return c;
}

const rotated = new WeakMap<HTMLImageElement | HTMLCanvasElement, HTMLCanvasElement>();

// 90 degrees counter-clockwise, as the renderer turns a rotated frame; made once per image.
export function rotateCcw(source: HTMLImageElement | HTMLCanvasElement): HTMLCanvasElement {
  const known = rotated.get(source);
  if (known) return known;
  const turned = turnCcw(source);
  rotated.set(source, turned);
  return turned;
}

function turnCcw(source: HTMLImageElement | HTMLCanvasElement): HTMLCanvasElement {
  const w = "naturalWidth" in source ? source.naturalWidth : source.width;
  const h = "naturalHeight" in source ? source.naturalHeight : source.height;
  const c = document.createElement("canvas");
  c.width = h;
  c.height = w;
  const ctx = c.getContext("2d")!;
  ctx.translate(0, w);
  ctx.rotate(-Math.PI / 2);
  ctx.drawImage(source, 0, 0);
  return c;
}

// Transparent corners (all four corner pixels of a 32 x 32 reduction below alpha 200) and a
// transparent margin (the edge midpoints too): such screenshots get square, shadowless windows.
export function transparencyOf(image: HTMLImageElement): { corners: boolean; margin: boolean } {
  try {
    const c = document.createElement("canvas");
    c.width = c.height = 32;
    const ctx = c.getContext("2d")!;
    ctx.drawImage(image, 0, 0, 32, 32);
    const d = ctx.getImageData(0, 0, 32, 32).data;
    const alpha = (x: number, y: number) => d[(y * 32 + x) * 4 + 3];
    const corners = [alpha(0, 0), alpha(31, 0), alpha(0, 31), alpha(31, 31)].every((a) => a < 200);
    const margin = corners && [alpha(16, 0), alpha(16, 31), alpha(0, 16), alpha(31, 16)].every((a) => a < 200);
    return { corners, margin };
  } catch {
    return { corners: false, margin: false };
  }
}

// The window and card styles a screenshot's transparency asks for, unless the user chose them.
function styledFor(slot: Slot): Slot {
  const look = slot.shot ? transparencyOf(slot.shot) : { corners: false, margin: false };
  const settings = slot.windowStyleChosen ? slot.settings
    : { ...slot.settings, screenWindowRadius: look.corners ? 0 : 12, screenWindowShadow: !look.margin };
  const device = slot.device.kind === "procedural" && slot.device.shell === "card-plain" && !slot.framelessStyleChosen
    ? { ...slot.device, cornerRadius: look.corners ? 0 : 12 } : slot.device;
  return { ...slot, settings, device };
}

const hasMockupExtension = (name: string) =>
  (MOCKUP_EXTENSIONS as readonly string[]).includes(name.split(".").pop()?.toLowerCase() ?? "");

export function catalogDevices(catalog: MockupCatalog | null): DeviceEntry[] {
  return (catalog?.manifest.devices ?? []) as unknown as DeviceEntry[];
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

export interface Slot {
  id: string;
  item: MockupItem | null;
  shot: HTMLImageElement | null;
  device: DeviceSelection;
  settings: DeviceSettings;
  zIndex: number;
  fitChosen: boolean; // the user picked the screen fit: a device change keeps it
  windowStyleChosen?: boolean; // the user set the window radius or shadow
  framelessStyleChosen?: boolean; // the user styled the plain card
}

let slotCounter = 0;
const newSlotId = () => `slot-${++slotCounter}`;

// Slot N of a template keeps slot N's screenshot and screen settings; its device stays when the
// category is the template's, else the best of that category for its screenshot.
export function buildSlotsFromMultiTemplate(template: MultiDeviceTemplate, current: readonly Slot[],
  devices: readonly DeviceEntry[]): Slot[] {
  return template.slots.map((t, i) => {
    const old = current[i];
    const oldCategory = old ? categoryOfSelection(old.device, devices) : null;
    const keep = old && oldCategory === t.category;
    const device = keep ? old.device
      : pickInitialDeviceForImage(devices, old?.item?.width || null, old?.item?.height || null, t.category);
    const screenFit = old && (old.fitChosen || keep) ? old.settings.screenFit : defaultScreenFitForCategory(t.category);
    return {
      id: old?.id ?? newSlotId(), item: old?.item ?? null, shot: old?.shot ?? null, device, zIndex: t.zIndex,
      fitChosen: old?.fitChosen ?? false,
      settings: { ...(old?.settings ?? DEFAULT_DEVICE_SETTINGS), screenFit, deviceScale: t.deviceScale, offsetX: t.offsetX,
        offsetY: t.offsetY, rotationDeg: t.rotationDeg },
    };
  });
}

export function useMockupState() {
  const { t } = useI18n();
  const [catalog, setCatalog] = useState<MockupCatalog | null>(null);
  const [slots, setSlots] = useState<Slot[]>([]);
  const [selected, setSelected] = useState(0);
  const [mode, setModeState] = useState<"single" | "multi">("single");
  const [templateId, setTemplateId] = useState("duo-phone-overlap");
  const [canvasPreset, setCanvasPreset] = useState<CanvasPreset>("4:3");
  const [exportScale, setExportScale] = useState(1);
  const [background, setBackground] = useState<BackgroundConfig>(DEFAULT_CANVAS_BACKGROUND);
  const [backgroundImage, setBackgroundImage] = useState<HTMLImageElement | null>(null);
  const [shadow, setShadow] = useState<ShadowConfig>(DEFAULT_SHADOW);
  const [options, setOptions] = useState<ExportOptions>({ format: "png", quality: 92, location: "original", folder: null, suffix: "-mockup" });
  const [frames, setFrames] = useState<Record<string, FrameImages>>({});
  // The failed variants' texts; null where the back end had no files to give (said in the screen's language).
  const [assetErrors, setAssetErrors] = useState<Record<string, string | null>>({});
  // A failed download is not tried again by itself; a catalog check is when it may have healed.
  const forgetAssetErrors = useCallback(() => setAssetErrors({}), []);
  const [loadingKey, setLoadingKey] = useState<string | null>(null);
  const [wallpapers, setWallpapers] = useState<Record<string, HTMLImageElement>>({});
  const loadWallpaper = useCallback((path: string) => {
    void loadImage(assetUrl(path)).then((image) => setWallpapers((all) => ({ ...all, [path]: image })), () => undefined);
  }, []);
  const lastUsed = useRef<Partial<Record<DeviceCategory, DeviceSelection>>>({});
  const devices = useMemo(() => catalogDevices(catalog), [catalog]);
  const slotCount = useRef(0);
  slotCount.current = slots.length;
  const current: Slot | null = slots[Math.min(selected, slots.length - 1)] ?? null;

  const refresh = useCallback(() => mockupGetCatalog().then(setCatalog, () => undefined), []);
  useEffect(() => {
    void mockupGetCatalog().then((c) => {
      setCatalog(c);
      if (desktop) void mockupSyncCatalog(false).then((answer) => setCatalog(answer.catalog), () => undefined);
    }, () => undefined);
    return onMockupCatalogUpdated(() => {
      forgetAssetErrors();
      void refresh();
    });
  }, [refresh, forgetAssetErrors]);

  // Frame and mask of every raster slot, downloaded on demand and loaded once per variant.
  const wanted = slots.map((s) => s.device).find((d) => d.kind === "raster"
    && !frames[variantKey(d.deviceId, d.variantId)] && !(variantKey(d.deviceId, d.variantId) in assetErrors));
  useEffect(() => {
    if (!wanted || wanted.kind !== "raster") return;
    const key = variantKey(wanted.deviceId, wanted.variantId);
    let live = true;
    setLoadingKey(key);
    void (async () => {
      try {
        const paths = await mockupEnsureDeviceAssets(wanted.deviceId, wanted.variantId, false);
        if (!paths.framePath || !paths.maskPath) {
          if (live) setAssetErrors((all) => ({ ...all, [key]: null }));
          return;
        }
        const [frame, mask] = await Promise.all([loadImage(assetUrl(paths.framePath)), loadImage(assetUrl(paths.maskPath))]);
        const maskAlpha = maskToAlpha(mask);
        if (live) setFrames((all) => ({ ...all, [key]: { frame, maskAlpha } }));
        void refresh();
      } catch (error) {
        if (live) setAssetErrors((all) => ({ ...all, [key]: errorText(error) }));
      } finally {
        if (live) setLoadingKey(null);
      }
    })();
    return () => {
      live = false;
    };
  }, [wanted?.kind === "raster" ? variantKey(wanted.deviceId, wanted.variantId) : null, refresh]); // eslint-disable-line react-hooks/exhaustive-deps

  const updateSlot = useCallback((change: (slot: Slot) => Slot) => {
    setSlots((all) => all.map((s, i) => (i === Math.min(selected, all.length - 1) ? change(s) : s)));
  }, [selected]);

  const setSettings = useCallback((change: Partial<DeviceSettings>) => {
    const windowStyle = change.screenWindowRadius !== undefined || change.screenWindowShadow !== undefined;
    updateSlot((s) => ({ ...s, fitChosen: s.fitChosen || !!change.screenFit, windowStyleChosen: s.windowStyleChosen || windowStyle,
      settings: { ...s.settings, ...change } }));
  }, [updateSlot]);

  const chooseDevice = useCallback((next: DeviceSelection) => {
    const category = categoryOfSelection(next, devices);
    lastUsed.current[category] = next;
    updateSlot((s) => {
      const sameCard = s.device.kind === "procedural" && s.device.shell === "card-plain" && category === "none";
      const slot = {
        ...s, device: next, framelessStyleChosen: s.framelessStyleChosen || sameCard,
        settings: s.fitChosen ? s.settings : { ...s.settings, screenFit: category === "none" ? "cover" : defaultScreenFitForCategory(category) },
      };
      // A card chosen afresh takes the screenshot's own look; a card being styled keeps its values.
      return category === "none" && !sameCard ? styledFor(slot) : slot;
    });
  }, [devices, updateSlot]);

  const chooseCategory = useCallback((category: DeviceCategory) => {
    chooseDevice(lastUsed.current[category]
      ?? pickInitialDeviceForImage(devices, current?.item?.width ?? null, current?.item?.height ?? null, category));
  }, [chooseDevice, devices, current]);

  // A screenshot into the named slot, else the first empty one, else the selected one, else the first.
  const placeItem = useCallback((item: MockupItem, shot: HTMLImageElement | null, wanted?: number) => {
    // No selection (-1) means the first empty slot, as when no slot is named.
    const target = wanted !== undefined && wanted >= 0 ? wanted : undefined;
    setSlots((all) => {
      if (all.length === 0) {
        const device = pickInitialDeviceForImage(devices, item.width || null, item.height || null);
        const category = categoryOfSelection(device, devices);
        return [styledFor({ id: newSlotId(), item, shot, device, zIndex: 0, fitChosen: false,
          settings: { ...DEFAULT_DEVICE_SETTINGS, screenFit: category === "none" ? "cover" : defaultScreenFitForCategory(category) } })];
      }
      const empty = all.findIndex((s) => !s.item);
      const index = target ?? (empty >= 0 ? empty : Math.min(Math.max(selected, 0), all.length - 1));
      return all.map((s, i) => (i === index ? styledFor({ ...s, item, shot, settings: { ...s.settings, screenPanX: 0, screenPanY: 0 } }) : s));
    });
    if (target !== undefined) setSelected(target);
  }, [devices, selected]);

  const addPath = useCallback(async (path: string, target?: number) => {
    if (!hasMockupExtension(path)) return;
    const [probe] = await probeImages([path]);
    const name = path.split("/").pop() ?? path;
    // A screenshot that cannot be read is not placed as an empty picture.
    if (probe && unreadableReason(probe)) {
      notify.error(t("problem.unreadable"), { description: `${name} — ${probe.error}` });
      return;
    }
    const item: MockupItem = { name, path, url: `${assetUrl(path)}?v=${Date.now()}`, sizeBytes: probe?.sizeBytes ?? 0,
      width: probe?.width ?? 0, height: probe?.height ?? 0 };
    placeItem(item, await loadImage(item.url).catch(() => null), target);
  }, [placeItem, t]);

  // Dropped files, one per slot at most (only the first with a single slot).
  const addPaths = useCallback(async (paths: readonly string[]) => {
    for (const path of paths.filter(hasMockupExtension).slice(0, Math.max(1, slotCount.current))) await addPath(path);
  }, [addPath]);

  // The browser preview's files: no path, so they can be previewed but not exported; false when a
  // screenshot could not be read.
  const addBrowserFiles = useCallback(async (files: readonly File[]): Promise<boolean> => {
    let readable = true;
    for (const file of files.filter((f) => hasMockupExtension(f.name)).slice(0, Math.max(1, slotCount.current))) {
      const url = URL.createObjectURL(file);
      const shot = await loadImage(url).catch(() => null);
      if (!shot) {
        URL.revokeObjectURL(url);
        readable = false;
        continue;
      }
      placeItem({ name: file.name, path: null, url, sizeBytes: file.size, width: shot.naturalWidth, height: shot.naturalHeight }, shot);
    }
    return readable;
  }, [placeItem]);

  const pickFile = useCallback(async (title: string, filterName: string, target?: number) => {
    const chosen = await openDialog({ title, multiple: false, filters: [{ name: filterName, extensions: [...MOCKUP_EXTENSIONS] }] });
    const path = Array.isArray(chosen) ? chosen[0] : chosen;
    if (path) await addPath(path, target);
  }, [addPath]);

  const setMode = useCallback((next: "single" | "multi", template = templateId) => {
    setModeState(next);
    setTemplateId(template);
    setSlots((all) => {
      if (next === "single") {
        const first = all[0];
        return first ? [{ ...first, zIndex: 0, settings: { ...first.settings, deviceScale: 0.8, offsetX: 0, offsetY: 0, rotationDeg: 0 } }] : [];
      }
      const t = MULTI_DEVICE_TEMPLATES.find((x) => x.id === template) ?? MULTI_DEVICE_TEMPLATES[1];
      return buildSlotsFromMultiTemplate(t, all, devices);
    });
    setSelected(0);
  }, [devices, templateId]);

  const reset = useCallback(() => {
    setCanvasPreset("4:3");
    setExportScale(1);
    setBackground(DEFAULT_CANVAS_BACKGROUND);
    setBackgroundImage(null);
    setShadow(DEFAULT_SHADOW);
    setModeState("single");
    setSelected(0);
    setSlots((all) => {
      const first = all[0];
      if (!first) return [];
      const device = pickInitialDeviceForImage(devices, first.item?.width || null, first.item?.height || null);
      const category = categoryOfSelection(device, devices);
      return [{ ...first, device, zIndex: 0, fitChosen: false,
        settings: { ...DEFAULT_DEVICE_SETTINGS, screenFit: category === "none" ? "cover" : defaultScreenFitForCategory(category) } }];
    });
  }, [devices]);

  // The framing the layout itself gives: the centred device in single mode, the template's in multi.
  const template = MULTI_DEVICE_TEMPLATES.find((x) => x.id === templateId) ?? MULTI_DEVICE_TEMPLATES[1];
  const framingOf = (i: number) => (mode === "multi" ? template.slots[i] : undefined) ?? { deviceScale: 0.8, offsetX: 0, offsetY: 0, rotationDeg: 0 };
  const hasCustomFraming = slots.some((slot, i) => {
    const f = framingOf(i), s = slot.settings;
    return Math.abs(s.offsetX - f.offsetX) > 0.002 || Math.abs(s.offsetY - f.offsetY) > 0.002 || Math.abs(s.rotationDeg - f.rotationDeg) > 0.05
      || Math.abs(s.deviceScale - f.deviceScale) > 0.005 || Math.abs(s.screenPanX) > 0.002 || Math.abs(s.screenPanY) > 0.002;
  });
  const resetFraming = () => setSlots((all) => all.map((slot, i) => {
    const { deviceScale, offsetX, offsetY, rotationDeg } = framingOf(i);
    return { ...slot, settings: { ...slot.settings, deviceScale, offsetX, offsetY, rotationDeg, screenPanX: 0, screenPanY: 0 } };
  }));

  const clear = useCallback(() => {
    setSlots([]);
    setSelected(0);
    setModeState("single");
  }, []);

  return {
    catalog, setCatalog, devices, slots, selected, setSelected, mode, setMode, templateId,
    item: current?.item ?? null, shot: current?.shot ?? null, device: current?.device ?? null,
    settings: current?.settings ?? DEFAULT_DEVICE_SETTINGS, setSettings, canvasPreset, setCanvasPreset, exportScale,
    setExportScale, background, setBackground, backgroundImage, setBackgroundImage, shadow, setShadow, options, setOptions,
    frames, assetErrors, forgetAssetErrors, loadingKey, wallpapers, loadWallpaper, chooseDevice, chooseCategory, addPath, addPaths, addBrowserFiles, pickFile, reset, clear, hasCustomFraming, resetFraming,
  };
}

export type MockupState = ReturnType<typeof useMockupState>;
