// Vectorize, rename, stitch, pipeline, GIF editor and metadata.
import { none, quiet, refusing, withFallback } from "./core";
import { canceller } from "./conversion";
import type { CommandAnswers } from "./generated";
import type { AnswerOf, ArgsOf, RequestOf, RequestsOf } from "./types";

// A command taking one `request` and answering its declared record.
const request = <C extends keyof CommandAnswers>(name: C, desktopOnly: string) =>
  refusing<[RequestOf<C>], AnswerOf<C>>(name, desktopOnly, (value) => ({ request: value }));

const VECTORIZE_ONLY = "Image to SVG runs in the desktop app only";
export const vectorizePreview = request("vectorize_preview", VECTORIZE_ONLY);
export const vectorizeExport = request("vectorize_export", VECTORIZE_ONLY);
export const vectorizeCopySvg = refusing<[RequestOf<"vectorize_copy_svg"> | null], AnswerOf<"vectorize_copy_svg">>(
  "vectorize_copy_svg",
  VECTORIZE_ONLY,
  (value) => ({
    request: value,
  }),
);
export const vectorizeClearPreview = quiet<[]>("vectorize_clear_preview", none);

const RENAME_ONLY = "Batch rename runs in the desktop app only";
export const renameScanPaths = withFallback<[string[], boolean?], AnswerOf<"rename_scan_paths">>(
  "rename_scan_paths",
  () => [],
  (paths, recursive = false) => ({ paths, recursive }),
);
export const renameListDirEntries = withFallback<[string[]], AnswerOf<"rename_list_dir_entries">>(
  "rename_list_dir_entries",
  () => ({}),
  (dirs) => ({ dirs }),
);
export const renameExecute = request("rename_execute", RENAME_ONLY);
export const renameUndo = refusing<[], AnswerOf<"rename_undo">>("rename_undo", RENAME_ONLY, none);

const STITCH_ONLY = "Image stitching runs in the desktop app only";
export const stitchImages = request("stitch_images", STITCH_ONLY);
export const stitchCopyClipboard = request("stitch_copy_clipboard", STITCH_ONLY);

export const pipelineRun = request("pipeline_run", "Pipeline runs in the desktop app only");
export const cancelPipeline = canceller("cancel_pipeline");

const GIF_ONLY = "GIF editor runs in the desktop app only";
export const gifProbe = refusing<[string], AnswerOf<"gif_probe">>("gif_probe", GIF_ONLY, (path) => ({ path }));
// The caller's object is the argument object itself: `input`, `inputs` and `params` at the top.
export const gifPreview = refusing<[ArgsOf<"gif_preview">], AnswerOf<"gif_preview">>("gif_preview", GIF_ONLY, (value) => ({ ...value }));
export const gifExport = request("gif_export", GIF_ONLY);
export const gifSplitFrames = request("gif_split_frames", GIF_ONLY);
export const cancelGif = canceller("cancel_gif");
export const gifClearPreview = quiet<[]>("gif_clear_preview", none, false);

const EXIF_ONLY = "EXIF cleaner runs in the desktop app only";
export const exifInspectImage = refusing<[string], AnswerOf<"exif_inspect_image">>("exif_inspect_image", EXIF_ONLY, (path) => ({
  path,
}));
export const exifInspectImages = refusing<[string[]], AnswerOf<"exif_inspect_images">>("exif_inspect_images", EXIF_ONLY, (paths) => ({
  paths,
}));
export const cancelExifInspect = canceller("cancel_exif_inspect");
export const exifCleanImages = refusing<[RequestsOf<"exif_clean_images">], AnswerOf<"exif_clean_images">>(
  "exif_clean_images",
  EXIF_ONLY,
  (requests) => ({
    requests,
  }),
);
export const cancelExifClean = canceller("cancel_exif_clean");
