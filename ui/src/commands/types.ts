// What the commands answer and what their events carry. Requests are the plain records each
// tool's workspace builds; this layer passes them on untouched, so a tool's own records stay
// with its workspace and only the shapes the shell reads are spelled out here.

export type JsonObject = Record<string, unknown>;

export interface AppInfo {
  name: string;
  version: string;
  os: string;
  arch: string;
}

export type ThemeChoice = "light" | "dark" | "system";

export interface FileMeta {
  name: string;
  sizeBytes: number;
  modifiedMs: number;
}

export interface ImageEntry {
  path: string;
  name: string;
  sizeBytes: number;
  width: number;
  height: number;
  format: string;
}

export interface ConvertibleImageEntry extends ImageEntry {
  pages: number;
  hasAlpha: boolean;
}

export interface ImageProbe {
  path: string;
  name: string;
  sizeBytes: number;
  width: number;
  height: number;
  format: string | null;
  pages: number;
  bitDepth: number;
  hasAlpha: boolean;
  error: string | null;
}

// One item of a batch answer, and of the batch tools' progress events.
export interface BatchItem<Outcome = JsonObject> {
  index: number;
  input: string;
  outcome: Outcome | null;
  error: string | null;
  cancelled: boolean;
}

// Progress of the model-driven tools, one event per phase of an item.
export interface PhaseProgress<Outcome = JsonObject> {
  index: number;
  input: string;
  phase: "running" | "done" | "cancelled" | "error";
  outcome: Outcome | null;
  error: string | null;
  // Tools that report within an item (tiles) add how far it is.
  tileCurrent?: number;
  tileTotal?: number;
  percent?: number | null;
}

// Detection batches report a path and a detection per item.
export interface DetectionItem<Detection = JsonObject> {
  index: number;
  path: string;
  detection: Detection | null;
  error: string | null;
  cancelled: boolean;
}

export interface ModelStatus {
  id: string;
  toolId: string;
  bundleId: string | null;
  bundleName: string | null;
  name: string;
  fileName: string;
  url: string;
  sizeBytes: number;
  sha256: string | null;
  required: boolean;
  license: string | null;
  author: string | null;
  installed: boolean;
  installedBytes: number | null;
  localPath: string | null;
  downloading: boolean;
}

export interface ModelDownloadProgress {
  modelId: string;
  downloadedBytes: number;
  totalBytes: number;
  percent: number;
  phase: "downloading" | "verifying" | "done" | "cancelled" | "error";
  error: string | null;
}

export interface CompressRequest {
  input: string;
  output: string;
  format: "jpeg" | "png" | "webp" | "gif";
  quality: number;
  overwrite: boolean;
}

export interface CompressOutcome {
  output: string;
  bytesOut: number;
  elapsedMs: number;
  [field: string]: unknown;
}

// What a re-encoding tool changed or dropped: "alphaFlattened", "multiPage", "bitDepth", ...
export interface OutputWarning {
  code: string;
  detail?: string;
}

export interface ConvertRequest {
  input: string;
  output: string;
  format: "jpeg" | "png" | "webp";
  quality: number;
  background?: string;
  overwrite: boolean;
}

export interface ConvertOutcome {
  output: string;
  sourceFormat: "jpeg" | "png" | "webp" | "heic" | "tiff";
  format: "jpeg" | "png" | "webp";
  width: number;
  height: number;
  bytesOut: number;
  elapsedMs: number;
  warnings: OutputWarning[];
  [field: string]: unknown;
}

export interface RotateRequest {
  input: string;
  output: string;
  rotate: number;
  flipH: boolean;
  flipV: boolean;
  format: "jpeg" | "png" | "webp";
  quality: number;
  background?: string;
  overwrite: boolean;
}

export interface RotateOutcome extends ConvertOutcome {
  overwritten: boolean;
  sourceWidth: number;
  sourceHeight: number;
}

// One image of a split batch: its cut rule, the tiles' format and where they go.
export type SplitMode =
  { kind: "grid"; rows: number; cols: number } | { kind: "fixedSize"; tileWidth: number | null; tileHeight: number | null };

export interface SplitRequest {
  input: string;
  mode: SplitMode;
  format: "original" | "jpeg" | "png" | "webp";
  quality: number;
  background: string;
  saveMode: "original" | "subfolder" | "custom";
  outputDir: string | null;
}

export interface SplitOutcome {
  outputDir: string;
  firstOutput: string;
  outputs: string[];
  rows: number;
  cols: number;
  tileCount: number;
  bytesOut: number;
  elapsedMs: number;
  warnings: OutputWarning[];
}

export interface SystemFont {
  family: string;
  displayName: string;
  isUserFont?: boolean; // from outside the system's own font folders
  previewPath?: string; // a font file the web view can load to show the family in its face
}

export interface SubjectDetectCapabilities {
  visionAvailable: boolean;
  visionForegroundAvailable: boolean;
  platform: string;
}

export interface MaskPreview {
  maskDataUrl: string | null;
  hasSelection: boolean;
  elapsedMs: number;
}

export interface ContourPaths {
  loops: unknown[];
  [field: string]: unknown;
}

export interface MockupManifest {
  schemaVersion: number;
  manifestVersion: string;
  updatedAt: string;
  assetsBaseUrl: string;
  categories: JsonObject[];
  devices: JsonObject[];
  [field: string]: unknown;
}

export interface MockupCatalog {
  manifest: MockupManifest;
  source: "cached" | "snapshot";
  lastCheckedAtMs: number | null;
  lastUpdatedAtMs: number | null;
  cachedVariantKeys: string[];
  cachedThumbKeys: string[];
  cacheBytes: number;
  cacheDir: string;
}

export interface MockupSyncResponse {
  status: "updated" | "notModified" | "skippedTtl" | "offlineFallback";
  manifestVersion: string;
  error: string | null;
  catalog: MockupCatalog;
}

export interface MockupAssetPaths {
  deviceId: string;
  variantId: string;
  framePath: string | null;
  maskPath: string | null;
  thumbPath: string | null;
  cached: boolean;
}

export interface MockupCacheClearResult {
  freedBytes: number;
  removedFiles: number;
  remainingBytes: number;
}

export interface MockupCatalogUpdated {
  manifestVersion: string;
  updatedAt: string;
  deviceCount: number;
}

// Files dropped onto the window, with their paths.
export interface DropPayload {
  paths: string[];
  position: { x: number; y: number };
}
