// The model-driven tools: upscale, background removal, cutout, eraser, white background,
// outline and face mosaic.
import { none, quiet, refusing, withFallback } from "./core";
import { canceller } from "./conversion";
import type { CommandAnswers, CommandArgs } from "./generated";
import type { BatchItem, ContourPaths, DetectionItem, JsonObject, MaskPreview } from "./types";

const requests = (name: string, desktopOnly: string) =>
  refusing<[JsonObject[]], BatchItem[]>(name, desktopOnly, (list) => ({ requests: list }));
const request = <T = JsonObject>(name: string, desktopOnly: string) =>
  refusing<[JsonObject], T>(name, desktopOnly, (value) => ({ request: value }));
const sessionCommand = <T = JsonObject>(name: string, desktopOnly: string) =>
  refusing<[string], T>(name, desktopOnly, (sessionId) => ({ sessionId }));
const noMask = (): MaskPreview => ({ maskDataUrl: null, hasSelection: false, elapsedMs: 0 });

export const upscaleImages = refusing<[JsonObject[]], CommandAnswers["upscale_images"]>(
  "upscale_images",
  "Upscaling runs in the desktop app only",
  (list) => ({ requests: list }),
);
export const cancelUpscale = canceller("cancel_upscale");

export const removeBgImages = refusing<[JsonObject[]], CommandAnswers["remove_bg_images"]>(
  "remove_bg_images",
  "Background removal runs in the desktop app only",
  (list) => ({ requests: list }),
);
export const cancelRemoveBg = canceller("cancel_remove_bg");

const CUTOUT_ONLY = "Freeform cutout runs in the desktop app only";
type CutoutAnswers = Pick<CommandAnswers, "cutout_load_image" | "cutout_refine_matte" | "cutout_export">;
export const cutoutLoadImage = refusing<[string], CutoutAnswers["cutout_load_image"]>("cutout_load_image", CUTOUT_ONLY, (path) => ({
  path,
}));
export const cutoutHoverPreview = withFallback<[JsonObject], MaskPreview>("cutout_hover_preview", noMask, (value) => ({ request: value }));
export const cutoutPredictMask = withFallback<[JsonObject], MaskPreview>("cutout_predict_mask", noMask, (value) => ({ request: value }));
export const cutoutRefineMatte = request<CutoutAnswers["cutout_refine_matte"]>("cutout_refine_matte", CUTOUT_ONLY);
export const cutoutExport = request<CutoutAnswers["cutout_export"]>("cutout_export", CUTOUT_ONLY);
export const cutoutCopy = request<null>("cutout_copy", CUTOUT_ONLY);
export const cutoutCloseSession = quiet("cutout_close_session", (sessionId: string | null) => ({ sessionId }));

const ERASER_ONLY = "AI Eraser runs in the desktop app only";
type EraserAnswers = Pick<CommandAnswers, "eraser_load_image" | "eraser_apply" | "eraser_export">;
type EraserEdit = EraserAnswers["eraser_apply"];
export const eraserLoadImage = refusing<[string], EraserAnswers["eraser_load_image"]>("eraser_load_image", ERASER_ONLY, (path) => ({
  path,
}));
export const eraserApply = refusing<[CommandArgs["eraser_apply"]["request"]], EraserEdit>("eraser_apply", ERASER_ONLY, (value) => ({
  request: value,
}));
export const eraserUndo = sessionCommand<EraserEdit>("eraser_undo", ERASER_ONLY);
export const eraserRedo = sessionCommand<EraserEdit>("eraser_redo", ERASER_ONLY);
export const eraserReset = sessionCommand<EraserEdit>("eraser_reset", ERASER_ONLY);
export const eraserExport = refusing<[CommandArgs["eraser_export"]["request"]], EraserAnswers["eraser_export"]>(
  "eraser_export",
  ERASER_ONLY,
  (value) => ({ request: value }),
);
export const eraserCopy = sessionCommand<null>("eraser_copy", ERASER_ONLY);
export const eraserCloseSession = quiet("eraser_close_session", (sessionId: string | null) => ({ sessionId }));

const WHITE_BG_ONLY = "Product white-background runs in the desktop app only";
export const whiteBgPrepare = request<CommandAnswers["white_bg_prepare"]>("white_bg_prepare", WHITE_BG_ONLY);
export const whiteBgImages = refusing<[JsonObject[]], CommandAnswers["white_bg_images"]>("white_bg_images", WHITE_BG_ONLY, (list) => ({
  requests: list,
}));
export const cancelWhiteBg = canceller("cancel_white_bg");
// Not quiet: a failure reaches the caller. Nothing is sent outside the application.
export const whiteBgClearPreview = withFallback<[], null>("white_bg_clear_preview", () => null, none);

const OUTLINE_ONLY = "Subject outline runs in the desktop app only";
export const outlinePrepare = request("outline_prepare", OUTLINE_ONLY);
export const outlineContourPaths = withFallback<[JsonObject], ContourPaths>(
  "outline_contour_paths",
  () => ({ loops: [] }),
  (value) => ({ request: value }),
);
export const outlineImages = requests("outline_images", OUTLINE_ONLY);
export const cancelOutline = canceller("cancel_outline");
export const outlineCopy = request<null>("outline_copy", OUTLINE_ONLY);
// Without paths every preview goes (the list cleared, the screen left).
export const outlineClearPreview = quiet("outline_clear_preview", (paths?: string[]) => (paths ? { paths } : {}), false);

const MOSAIC_ONLY = "Face mosaic runs in the desktop app only";
export const faceDetectBatch = withFallback<[string[], boolean?], DetectionItem[]>(
  "face_detect_batch",
  () => [],
  (paths, highRecall = false) => ({ paths, highRecall }),
);
export const cancelFaceDetect = canceller("cancel_face_detect");
export const faceMosaicImages = requests("face_mosaic_images", MOSAIC_ONLY);
export const cancelFaceMosaic = canceller("cancel_face_mosaic");
export const faceMosaicCopy = request<null>("face_mosaic_copy", MOSAIC_ONLY);
