// What the commands take and answer, named from the types generated from the back end's records
// (./generated.ts), and the shapes of what their events carry and of the few answers the back
// end does not declare.
import type { CommandAnswers, CommandArgs } from "./generated";

// A command's answer and arguments, as the back end's records declare them.
export type AnswerOf<C extends keyof CommandAnswers> = CommandAnswers[C];
export type ArgsOf<C extends keyof CommandArgs> = CommandArgs[C];
type Item<L> = L extends readonly (infer I)[] ? I : never;
// The record of a command that takes one `request`, and the records of one taking `requests`.
export type RequestOf<C extends keyof CommandArgs> = CommandArgs[C] extends { request?: infer R } ? Exclude<R, undefined> : never;
export type RequestsOf<C extends keyof CommandArgs> = CommandArgs[C] extends { requests: infer R } ? R : never;
export type BatchRequestOf<C extends keyof CommandArgs> = Item<RequestsOf<C>>;

export type AppInfo = AnswerOf<"app_info">;
export type FileMeta = AnswerOf<"file_meta">;
export type ImageEntry = Item<AnswerOf<"list_images">>;
export type ConvertibleImageEntry = Item<AnswerOf<"list_convertible_images">>;
export type ImageProbe = Item<AnswerOf<"probe_images">>;
export type ModelStatus = Item<AnswerOf<"list_models">>;

export type CompressRequest = Item<ArgsOf<"compress_images">["requests"]>;
export type CompressOutcome = AnswerOf<"compress_image">;
export type ConvertRequest = Item<ArgsOf<"convert_images">["requests"]>;
export type ConvertOutcome = AnswerOf<"convert_image">;
// What a re-encoding tool changed or dropped: "alphaFlattened", "multiPage", "bitDepth".
export type OutputWarning = Item<ConvertOutcome["warnings"]>;
export type RotateRequest = Item<ArgsOf<"rotate_images">["requests"]>;
export type RotateOutcome = AnswerOf<"rotate_image">;
// One image of a split batch: its cut rule, the tiles' format and where they go.
export type SplitRequest = Item<ArgsOf<"split_images">["requests"]>;
export type SplitMode = SplitRequest["mode"];
export type SplitOutcome = AnswerOf<"split_image">;

export type MockupCatalog = AnswerOf<"mockup_get_catalog">;
export type MockupManifest = MockupCatalog["manifest"];
export type MockupSyncResponse = AnswerOf<"mockup_sync_catalog">;
export type MockupAssetPaths = AnswerOf<"mockup_ensure_device_assets">;
export type MockupCacheClearResult = AnswerOf<"mockup_clear_cache">;

export type JsonObject = Record<string, unknown>;

export type ThemeChoice = "light" | "dark" | "system";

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

export interface ModelDownloadProgress {
  modelId: string;
  downloadedBytes: number;
  totalBytes: number;
  percent: number;
  phase: "downloading" | "verifying" | "done" | "cancelled" | "error";
  error: string | null;
}

export interface SystemFont {
  family: string;
  displayName: string;
  isUserFont?: boolean; // from outside the system's own font folders
  previewPath?: string; // a font file the web view can load to show the family in its face
}

export type MaskPreview = AnswerOf<"cutout_hover_preview">;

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
