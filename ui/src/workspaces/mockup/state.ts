// The mockup workspace's state (memory only: everything resets with the application): the
// screenshots in their device slots and the canvas-wide values (a pure reducer, ./slots), export
// options, and the catalog with the frame images loaded so far (./assets).
import { useCallback, useMemo, useReducer, useRef, useState } from "react";
import { assetUrl, openDialog, probeImages } from "../../commands";
import { useI18n } from "../../i18n/I18nProvider";
import { loadImage, transparencyOf } from "../../mockup/canvas";
import { notify } from "../../shell/toast";
import { unreadableReason } from "../shared/unreadable";
import {
  DEFAULT_DEVICE_SETTINGS,
  MOCKUP_EXTENSIONS,
  categoryOfSelection,
  pickInitialDeviceForImage,
  type BackgroundConfig,
  type CanvasPreset,
  type DeviceCategory,
  type DeviceSelection,
  type DeviceSettings,
  type ShadowConfig,
} from "../../mockup/layout";
import { useMockupAssets } from "./assets";
import { INITIAL_SCENE, hasCustomFraming, sceneReducer, type MockupItem, type Slot } from "./slots";

export { loadImage, rotateCcw, transparencyOf } from "../../mockup/canvas";
export type { FrameImages } from "./assets";
export { buildSlotsFromMultiTemplate, catalogDevices, findVariant, swatchVariants, type MockupItem, type Slot } from "./slots";

export interface ExportOptions {
  format: "png" | "jpeg" | "webp";
  quality: number;
  location: "original" | "folder";
  folder: string | null;
  suffix: string;
}

const hasMockupExtension = (name: string) => (MOCKUP_EXTENSIONS as readonly string[]).includes(name.split(".").pop()?.toLowerCase() ?? "");

export function useMockupState() {
  const { t } = useI18n();
  const [scene, dispatch] = useReducer(sceneReducer, INITIAL_SCENE);
  const { slots, selected, mode, templateId, canvasPreset, exportScale, background, backgroundImage, shadow } = scene;
  const [options, setOptions] = useState<ExportOptions>({
    format: "png",
    quality: 92,
    location: "original",
    folder: null,
    suffix: "-mockup",
  });
  const assets = useMockupAssets(slots);
  const { devices } = assets;
  const lastUsed = useRef<Partial<Record<DeviceCategory, DeviceSelection>>>({});
  const slotCount = useRef(0);
  slotCount.current = slots.length;
  const current: Slot | null = slots[Math.min(selected, slots.length - 1)] ?? null;

  const canvas = useMemo(
    () => ({
      setCanvasPreset: (canvasPreset: CanvasPreset) => dispatch({ type: "canvas", change: { canvasPreset } }),
      setExportScale: (exportScale: number) => dispatch({ type: "canvas", change: { exportScale } }),
      setBackground: (background: BackgroundConfig) => dispatch({ type: "canvas", change: { background } }),
      setBackgroundImage: (backgroundImage: HTMLImageElement | null) => dispatch({ type: "canvas", change: { backgroundImage } }),
      setShadow: (shadow: ShadowConfig) => dispatch({ type: "canvas", change: { shadow } }),
    }),
    [],
  );
  const setSelected = useCallback((index: number) => dispatch({ type: "select", index }), []);
  const setSettings = useCallback((change: Partial<DeviceSettings>) => dispatch({ type: "settings", change }), []);

  const chooseDevice = useCallback(
    (next: DeviceSelection) => {
      lastUsed.current[categoryOfSelection(next, devices)] = next;
      dispatch({ type: "device", next, devices });
    },
    [devices],
  );

  const chooseCategory = useCallback(
    (category: DeviceCategory) => {
      chooseDevice(
        lastUsed.current[category] ??
          pickInitialDeviceForImage(devices, current?.item?.width ?? null, current?.item?.height ?? null, category),
      );
    },
    [chooseDevice, devices, current],
  );

  // A screenshot into the named slot, else the first empty one, else the selected one, else the first.
  const placeItem = useCallback(
    (item: MockupItem, shot: HTMLImageElement | null, target?: number) => {
      const look = shot ? transparencyOf(shot) : { corners: false, margin: false };
      dispatch({ type: "place", item, shot, look, target, devices });
    },
    [devices],
  );

  const addPath = useCallback(
    async (path: string, target?: number) => {
      if (!hasMockupExtension(path)) return;
      const [probe] = await probeImages([path]);
      const name = path.split("/").pop() ?? path;
      // A screenshot that cannot be read is not placed as an empty picture.
      if (probe && unreadableReason(probe)) {
        notify.error(t("problem.unreadable"), { description: `${name} — ${probe.error}` });
        return;
      }
      const item: MockupItem = {
        name,
        path,
        url: `${assetUrl(path)}?v=${Date.now()}`,
        sizeBytes: probe?.sizeBytes ?? 0,
        width: probe?.width ?? 0,
        height: probe?.height ?? 0,
      };
      placeItem(item, await loadImage(item.url).catch(() => null), target);
    },
    [placeItem, t],
  );

  // Dropped files, one per slot at most (only the first with a single slot).
  const addPaths = useCallback(
    async (paths: readonly string[]) => {
      for (const path of paths.filter(hasMockupExtension).slice(0, Math.max(1, slotCount.current))) await addPath(path);
    },
    [addPath],
  );

  // The browser preview's files: no path, so they can be previewed but not exported; false when a
  // screenshot could not be read.
  const addBrowserFiles = useCallback(
    async (files: readonly File[]): Promise<boolean> => {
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
    },
    [placeItem],
  );

  const pickFile = useCallback(
    async (title: string, filterName: string, target?: number) => {
      const chosen = await openDialog({ title, multiple: false, filters: [{ name: filterName, extensions: [...MOCKUP_EXTENSIONS] }] });
      const path = Array.isArray(chosen) ? chosen[0] : chosen;
      if (path) await addPath(path, target);
    },
    [addPath],
  );

  const setMode = useCallback(
    (next: "single" | "multi", template = templateId) => {
      dispatch({ type: "mode", next, template, devices });
    },
    [devices, templateId],
  );

  const reset = useCallback(() => dispatch({ type: "reset", devices }), [devices]);
  const resetFraming = () => dispatch({ type: "resetFraming" });
  const clear = useCallback(() => dispatch({ type: "clear" }), []);

  return {
    catalog: assets.catalog,
    setCatalog: assets.setCatalog,
    devices,
    slots,
    selected,
    setSelected,
    mode,
    setMode,
    templateId,
    item: current?.item ?? null,
    shot: current?.shot ?? null,
    device: current?.device ?? null,
    settings: current?.settings ?? DEFAULT_DEVICE_SETTINGS,
    setSettings,
    canvasPreset,
    ...canvas,
    exportScale,
    background,
    backgroundImage,
    shadow,
    options,
    setOptions,
    frames: assets.frames,
    assetErrors: assets.assetErrors,
    forgetAssetErrors: assets.forgetAssetErrors,
    loadingKey: assets.loadingKey,
    wallpapers: assets.wallpapers,
    loadWallpaper: assets.loadWallpaper,
    chooseDevice,
    chooseCategory,
    addPath,
    addPaths,
    addBrowserFiles,
    pickFile,
    reset,
    clear,
    hasCustomFraming: hasCustomFraming(scene),
    resetFraming,
  };
}

export type MockupState = ReturnType<typeof useMockupState>;
