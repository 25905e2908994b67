// The mockup workspace's state (memory only: everything resets with the application): the
// screenshot, the device slot, the canvas-wide values, export options and the catalog with the
// frame images loaded so far.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import {
  assetUrl, desktop, errorText, mockupEnsureDeviceAssets, mockupGetCatalog, mockupSyncCatalog, onMockupCatalogUpdated,
  openDialog, probeImages,
} from "../../commands";
import type { MockupCatalog } from "../../commands/types";
import {
  DEFAULT_CANVAS_BACKGROUND, DEFAULT_DEVICE_SETTINGS, DEFAULT_SHADOW, MOCKUP_EXTENSIONS, categoryOfSelection,
  defaultScreenFitForCategory, effectiveVariantForSelection, pickInitialDeviceForImage, variantKey,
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

// 90 degrees counter-clockwise, as the renderer turns a rotated frame.
export function rotateCcw(source: HTMLImageElement | HTMLCanvasElement): HTMLCanvasElement {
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

export function catalogDevices(catalog: MockupCatalog | null): DeviceEntry[] {
  return (catalog?.manifest.devices ?? []) as unknown as DeviceEntry[];
}

export function findVariant(devices: readonly DeviceEntry[], selection: DeviceSelection): VariantEntry | null {
  if (selection.kind !== "raster") return null;
  const variant = devices.find((d) => d.id === selection.deviceId)?.variants.find((v) => v.id === selection.variantId);
  return variant ? effectiveVariantForSelection(variant, selection.rotated) : null;
}

export function useMockupState() {
  const [catalog, setCatalog] = useState<MockupCatalog | null>(null);
  const [item, setItem] = useState<MockupItem | null>(null);
  const [shot, setShot] = useState<HTMLImageElement | null>(null);
  const [device, setDevice] = useState<DeviceSelection | null>(null);
  const [settings, setSettingsState] = useState<DeviceSettings>(DEFAULT_DEVICE_SETTINGS);
  const [fitChosen, setFitChosen] = useState(false);
  const [canvasPreset, setCanvasPreset] = useState<CanvasPreset>("4:3");
  const [exportScale, setExportScale] = useState(1);
  const [background, setBackground] = useState<BackgroundConfig>(DEFAULT_CANVAS_BACKGROUND);
  const [backgroundImage, setBackgroundImage] = useState<HTMLImageElement | null>(null);
  const [shadow, setShadow] = useState<ShadowConfig>(DEFAULT_SHADOW);
  const [options, setOptions] = useState<ExportOptions>({ format: "png", quality: 92, location: "original", folder: null, suffix: "-mockup" });
  const [frames, setFrames] = useState<Record<string, FrameImages>>({});
  const [assetErrors, setAssetErrors] = useState<Record<string, string>>({});
  const [loadingKey, setLoadingKey] = useState<string | null>(null);
  const lastUsed = useRef<Partial<Record<DeviceCategory, DeviceSelection>>>({});
  const devices = useMemo(() => catalogDevices(catalog), [catalog]);

  const refresh = useCallback(() => mockupGetCatalog().then(setCatalog, () => undefined), []);
  useEffect(() => {
    let first = true;
    void mockupGetCatalog().then((c) => {
      setCatalog(c);
      if (desktop && first) void mockupSyncCatalog(false).then((answer) => setCatalog(answer.catalog), () => undefined);
      first = false;
    }, () => undefined);
    return onMockupCatalogUpdated(() => void refresh());
  }, [refresh]);

  // Frame and mask of a raster selection, downloaded on demand and loaded once per variant.
  useEffect(() => {
    if (!device || device.kind !== "raster") return;
    const key = variantKey(device.deviceId, device.variantId);
    if (frames[key] || assetErrors[key]) return;
    let live = true;
    setLoadingKey(key);
    void (async () => {
      try {
        const paths = await mockupEnsureDeviceAssets(device.deviceId, device.variantId, false);
        if (!paths.framePath || !paths.maskPath) throw new Error("Device frame assets are unavailable");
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
  }, [device, frames, assetErrors, refresh]);

  const setSettings = useCallback((change: Partial<DeviceSettings>) => {
    if (change.screenFit) setFitChosen(true);
    setSettingsState((s) => ({ ...s, ...change }));
  }, []);

  const chooseDevice = useCallback((next: DeviceSelection) => {
    const category = categoryOfSelection(next, devices);
    lastUsed.current[category] = next;
    setDevice(next);
    if (!fitChosen) setSettingsState((s) => ({ ...s, screenFit: category === "none" ? "cover" : defaultScreenFitForCategory(category) }));
  }, [devices, fitChosen]);

  const chooseCategory = useCallback((category: DeviceCategory) => {
    chooseDevice(lastUsed.current[category] ?? pickInitialDeviceForImage(devices, item?.width ?? null, item?.height ?? null, category));
  }, [chooseDevice, devices, item]);

  const addPath = useCallback(async (path: string) => {
    const ext = path.split(".").pop()?.toLowerCase() ?? "";
    if (!(MOCKUP_EXTENSIONS as readonly string[]).includes(ext)) return;
    const [probe] = await probeImages([path]);
    const name = path.split("/").pop() ?? path;
    const next: MockupItem = { name, path, url: `${assetUrl(path)}?v=${Date.now()}`, sizeBytes: probe?.sizeBytes ?? 0,
      width: probe?.width ?? 0, height: probe?.height ?? 0 };
    setItem(next);
    setSettingsState((s) => ({ ...s, screenPanX: 0, screenPanY: 0 }));
    if (!device) chooseDevice(pickInitialDeviceForImage(devices, next.width || null, next.height || null));
    try {
      setShot(await loadImage(next.url));
    } catch {
      setShot(null);
    }
  }, [device, devices, chooseDevice]);

  const pickFile = useCallback(async (title: string, filterName: string) => {
    const chosen = await openDialog({ title, multiple: false, filters: [{ name: filterName, extensions: [...MOCKUP_EXTENSIONS] }] });
    const path = Array.isArray(chosen) ? chosen[0] : chosen;
    if (path) await addPath(path);
  }, [addPath]);

  const reset = useCallback(() => {
    setCanvasPreset("4:3");
    setExportScale(1);
    setBackground(DEFAULT_CANVAS_BACKGROUND);
    setBackgroundImage(null);
    setShadow(DEFAULT_SHADOW);
    setSettingsState(DEFAULT_DEVICE_SETTINGS);
    setFitChosen(false);
    const best = pickInitialDeviceForImage(devices, item?.width || null, item?.height || null);
    setDevice(best);
    const category = categoryOfSelection(best, devices);
    setSettingsState({ ...DEFAULT_DEVICE_SETTINGS, screenFit: category === "none" ? "cover" : defaultScreenFitForCategory(category) });
  }, [devices, item]);

  const clear = useCallback(() => {
    setItem(null);
    setShot(null);
    setDevice(null);
    setSettingsState(DEFAULT_DEVICE_SETTINGS);
    setFitChosen(false);
  }, []);

  return {
    catalog, setCatalog, devices, item, shot, device, settings, setSettings, canvasPreset, setCanvasPreset, exportScale,
    setExportScale, background, setBackground, backgroundImage, setBackgroundImage, shadow, setShadow, options, setOptions,
    frames, assetErrors, loadingKey, chooseDevice, chooseCategory, addPath, pickFile, reset, clear,
  };
}

export type MockupState = ReturnType<typeof useMockupState>;
