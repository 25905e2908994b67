// What the mockup preview loads: the device catalog (synced once, re-read when the back end says
// it changed), the frame and mask of every raster device in use (downloaded on demand, loaded
// once per variant) and the window wallpapers.
import { useCallback, useEffect, useMemo, useState } from "react";
import {
  assetUrl,
  desktop,
  errorText,
  mockupEnsureDeviceAssets,
  mockupGetCatalog,
  mockupSyncCatalog,
  onMockupCatalogUpdated,
} from "../../commands";
import type { MockupCatalog } from "../../commands/types";
import { loadImage, maskToAlpha } from "../../mockup/canvas";
import { variantKey } from "../../mockup/layout";
import { catalogDevices, type Slot } from "./slots";

export interface FrameImages {
  frame: HTMLImageElement;
  maskAlpha: HTMLCanvasElement;
}

export function useMockupAssets(slots: readonly Slot[]) {
  const [catalog, setCatalog] = useState<MockupCatalog | null>(null);
  const [frames, setFrames] = useState<Record<string, FrameImages>>({});
  // The failed variants' texts; null where the back end had no files to give (said in the screen's language).
  const [assetErrors, setAssetErrors] = useState<Record<string, string | null>>({});
  // A failed download is not tried again by itself; a catalog check is when it may have healed.
  const forgetAssetErrors = useCallback(() => setAssetErrors({}), []);
  const [loadingKey, setLoadingKey] = useState<string | null>(null);
  const [wallpapers, setWallpapers] = useState<Record<string, HTMLImageElement>>({});
  const loadWallpaper = useCallback((path: string) => {
    void loadImage(assetUrl(path)).then(
      (image) => setWallpapers((all) => ({ ...all, [path]: image })),
      () => undefined,
    );
  }, []);
  const devices = useMemo(() => catalogDevices(catalog), [catalog]);

  const refresh = useCallback(() => mockupGetCatalog().then(setCatalog, () => undefined), []);
  useEffect(() => {
    void mockupGetCatalog().then(
      (c) => {
        setCatalog(c);
        if (desktop)
          void mockupSyncCatalog(false).then(
            (answer) => setCatalog(answer.catalog),
            () => undefined,
          );
      },
      () => undefined,
    );
    return onMockupCatalogUpdated(() => {
      forgetAssetErrors();
      void refresh();
    });
  }, [refresh, forgetAssetErrors]);

  const wanted = slots
    .map((s) => s.device)
    .find(
      (d) => d.kind === "raster" && !frames[variantKey(d.deviceId, d.variantId)] && !(variantKey(d.deviceId, d.variantId) in assetErrors),
    );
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

  return { catalog, setCatalog, devices, frames, assetErrors, forgetAssetErrors, loadingKey, wallpapers, loadWallpaper };
}
