// The device-frame catalog, its cache, and mockup export.
import { none, refusing, withFallback } from "./core";
import type { AnswerOf, MockupAssetPaths, MockupCacheClearResult, MockupCatalog, MockupSyncResponse, RequestOf } from "./types";

// What a plain browser gets: the interface's own snapshot, nothing cached.
async function snapshotCatalog(): Promise<MockupCatalog> {
  const { BUNDLED_SNAPSHOT_MANIFEST } = await import("../mockup/snapshot");
  return {
    manifest: BUNDLED_SNAPSHOT_MANIFEST,
    source: "snapshot",
    lastCheckedAtMs: null,
    lastUpdatedAtMs: null,
    cachedVariantKeys: [],
    cachedThumbKeys: [],
    cacheBytes: 0,
    cacheDir: "",
  };
}

export const mockupGetCatalog = withFallback<[], MockupCatalog>("mockup_get_catalog", snapshotCatalog, none);
export const mockupSyncCatalog = withFallback<[boolean?], MockupSyncResponse>(
  "mockup_sync_catalog",
  async () => {
    const catalog = await snapshotCatalog();
    return { status: "offlineFallback", manifestVersion: catalog.manifest.manifestVersion, error: null, catalog };
  },
  (force = false) => ({ force }),
);
export const mockupEnsureDeviceAssets = withFallback<[string, string, boolean?], MockupAssetPaths>(
  "mockup_ensure_device_assets",
  (deviceId, variantId) => ({ deviceId, variantId, framePath: null, maskPath: null, thumbPath: null, cached: false }),
  (deviceId, variantId, includeThumbOnly = false) => ({ deviceId, variantId, includeThumbOnly }),
);
export const mockupClearCache = withFallback<[boolean?], MockupCacheClearResult>(
  "mockup_clear_cache",
  () => ({ freedBytes: 0, removedFiles: 0, remainingBytes: 0 }),
  (unusedOnly = false) => ({ unusedOnly }),
);
export const mockupOpenCacheDir = withFallback<[], AnswerOf<"mockup_open_cache_dir">>("mockup_open_cache_dir", () => "", none);
export const mockupExport = refusing<[RequestOf<"mockup_export">], AnswerOf<"mockup_export">>(
  "mockup_export",
  "Screen Mockup export runs in the desktop app only",
  (request) => ({ request }),
);
export const mockupCopy = refusing<[RequestOf<"mockup_copy">], AnswerOf<"mockup_copy">>(
  "mockup_copy",
  "Screen Mockup copy runs in the desktop app only",
  (request) => ({
    request,
  }),
);
