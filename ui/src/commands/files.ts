// Vectorize, rename, stitch, pipeline, GIF editor and metadata.
import { none, quiet, refusing, withFallback } from "./core";
import { canceller } from "./conversion";
import type { CommandAnswers } from "./generated";
import type { BatchItem, JsonObject } from "./types";

const request = <T = JsonObject>(name: string, desktopOnly: string) =>
  refusing<[JsonObject], T>(name, desktopOnly, (value) => ({ request: value }));

const VECTORIZE_ONLY = "Image to SVG runs in the desktop app only";
export const vectorizePreview = request<CommandAnswers["vectorize_preview"]>("vectorize_preview", VECTORIZE_ONLY);
export const vectorizeExport = request<CommandAnswers["vectorize_export"]>("vectorize_export", VECTORIZE_ONLY);
export const vectorizeCopySvg = refusing<[JsonObject | null], null>("vectorize_copy_svg", VECTORIZE_ONLY, (value) => ({ request: value }));
export const vectorizeClearPreview = quiet<[]>("vectorize_clear_preview", none);

const RENAME_ONLY = "Batch rename runs in the desktop app only";
export const renameScanPaths = withFallback<[string[], boolean?], CommandAnswers["rename_scan_paths"]>(
  "rename_scan_paths",
  () => [],
  (paths, recursive = false) => ({ paths, recursive }),
);
export const renameListDirEntries = withFallback<[string[]], CommandAnswers["rename_list_dir_entries"]>(
  "rename_list_dir_entries",
  () => ({}),
  (dirs) => ({ dirs }),
);
export const renameExecute = request<CommandAnswers["rename_execute"]>("rename_execute", RENAME_ONLY);
export const renameUndo = refusing<[], CommandAnswers["rename_undo"]>("rename_undo", RENAME_ONLY, none);

const STITCH_ONLY = "Image stitching runs in the desktop app only";
export const stitchImages = request<CommandAnswers["stitch_images"]>("stitch_images", STITCH_ONLY);
export const stitchCopyClipboard = request<CommandAnswers["stitch_copy_clipboard"]>("stitch_copy_clipboard", STITCH_ONLY);

export const pipelineRun = request<CommandAnswers["pipeline_run"]>("pipeline_run", "Pipeline runs in the desktop app only");
export const cancelPipeline = canceller("cancel_pipeline");

const GIF_ONLY = "GIF editor runs in the desktop app only";
export const gifProbe = refusing<[string], JsonObject>("gif_probe", GIF_ONLY, (path) => ({ path }));
// The caller's object is the argument object itself: `input`, `inputs` and `params` at the top.
export const gifPreview = refusing<[{ input: string; inputs?: unknown; params: unknown }], CommandAnswers["gif_preview"]>(
  "gif_preview",
  GIF_ONLY,
  (value) => ({ ...value }),
);
export const gifExport = request<CommandAnswers["gif_export"]>("gif_export", GIF_ONLY);
export const gifSplitFrames = request<CommandAnswers["gif_split_frames"]>("gif_split_frames", GIF_ONLY);
export const cancelGif = canceller("cancel_gif");
export const gifClearPreview = quiet<[]>("gif_clear_preview", none, false);

const EXIF_ONLY = "EXIF cleaner runs in the desktop app only";
export const exifInspectImage = refusing<[string], CommandAnswers["exif_inspect_image"]>("exif_inspect_image", EXIF_ONLY, (path) => ({
  path,
}));
export const exifInspectImages = refusing<[string[]], CommandAnswers["exif_inspect_images"]>("exif_inspect_images", EXIF_ONLY, (paths) => ({
  paths,
}));
export const cancelExifInspect = canceller("cancel_exif_inspect");
export const exifCleanImages = refusing<[JsonObject[]], BatchItem[]>("exif_clean_images", EXIF_ONLY, (requests) => ({ requests }));
export const cancelExifClean = canceller("cancel_exif_clean");
