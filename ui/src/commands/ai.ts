// The model-driven tools: upscale, background removal, cutout, eraser, white background,
// outline and face mosaic.
import { none, quiet, refusing, withFallback } from "./core";
import { canceller } from "./conversion";
import type { CommandAnswers } from "./generated";
import type { AnswerOf, ArgsOf, MaskPreview, RequestOf, RequestsOf } from "./types";

// A command taking one `request`, or a list of `requests`, and answering its declared record.
const request = <C extends keyof CommandAnswers>(name: C, desktopOnly: string) =>
  refusing<[RequestOf<C>], AnswerOf<C>>(name, desktopOnly, (value) => ({ request: value }));
const requests = <C extends keyof CommandAnswers>(name: C, desktopOnly: string) =>
  refusing<[RequestsOf<C>], AnswerOf<C>>(name, desktopOnly, (list) => ({ requests: list }));
// A copy to the clipboard, which answers null.
const copy = <C extends keyof CommandAnswers>(name: C, desktopOnly: string) =>
  refusing<[RequestOf<C>], AnswerOf<C>>(name, desktopOnly, (value) => ({ request: value }));
const sessionCommand = <C extends keyof CommandAnswers>(name: C, desktopOnly: string) =>
  refusing<[string], AnswerOf<C>>(name, desktopOnly, (sessionId) => ({ sessionId }));
const noMask = (): MaskPreview => ({ maskDataUrl: null, hasSelection: false, elapsedMs: 0 });

export const upscaleImages = requests("upscale_images", "Upscaling runs in the desktop app only");
export const cancelUpscale = canceller("cancel_upscale");

export const removeBgImages = requests("remove_bg_images", "Background removal runs in the desktop app only");
export const cancelRemoveBg = canceller("cancel_remove_bg");

const CUTOUT_ONLY = "Freeform cutout runs in the desktop app only";
export const cutoutLoadImage = refusing<[string], AnswerOf<"cutout_load_image">>("cutout_load_image", CUTOUT_ONLY, (path) => ({
  path,
}));
export const cutoutHoverPreview = withFallback<[RequestOf<"cutout_hover_preview">], MaskPreview>(
  "cutout_hover_preview",
  noMask,
  (value) => ({
    request: value,
  }),
);
export const cutoutPredictMask = withFallback<[RequestOf<"cutout_predict_mask">], MaskPreview>("cutout_predict_mask", noMask, (value) => ({
  request: value,
}));
export const cutoutRefineMatte = request("cutout_refine_matte", CUTOUT_ONLY);
export const cutoutExport = request("cutout_export", CUTOUT_ONLY);
export const cutoutCopy = copy("cutout_copy", CUTOUT_ONLY);
export const cutoutCloseSession = quiet("cutout_close_session", (sessionId: string | null) => ({ sessionId }));

const ERASER_ONLY = "AI Eraser runs in the desktop app only";
export const eraserLoadImage = refusing<[string], AnswerOf<"eraser_load_image">>("eraser_load_image", ERASER_ONLY, (path) => ({
  path,
}));
export const eraserApply = request("eraser_apply", ERASER_ONLY);
export const eraserUndo = sessionCommand("eraser_undo", ERASER_ONLY);
export const eraserRedo = sessionCommand("eraser_redo", ERASER_ONLY);
export const eraserReset = sessionCommand("eraser_reset", ERASER_ONLY);
export const eraserExport = request("eraser_export", ERASER_ONLY);
export const eraserCopy = sessionCommand("eraser_copy", ERASER_ONLY);
export const eraserCloseSession = quiet("eraser_close_session", (sessionId: string | null) => ({ sessionId }));

const WHITE_BG_ONLY = "Product white-background runs in the desktop app only";
export const whiteBgPrepare = request("white_bg_prepare", WHITE_BG_ONLY);
export const whiteBgImages = requests("white_bg_images", WHITE_BG_ONLY);
export const cancelWhiteBg = canceller("cancel_white_bg");
// Not quiet: a failure reaches the caller. Nothing is sent outside the application.
export const whiteBgClearPreview = withFallback<[], AnswerOf<"white_bg_clear_preview">>("white_bg_clear_preview", () => null, none);

const OUTLINE_ONLY = "Subject outline runs in the desktop app only";
export const outlinePrepare = request("outline_prepare", OUTLINE_ONLY);
export const outlineContourPaths = withFallback<[RequestOf<"outline_contour_paths">], AnswerOf<"outline_contour_paths">>(
  "outline_contour_paths",
  () => ({ loops: [] }),
  (value) => ({ request: value }),
);
export const outlineImages = requests("outline_images", OUTLINE_ONLY);
export const cancelOutline = canceller("cancel_outline");
export const outlineCopy = copy("outline_copy", OUTLINE_ONLY);
// Without paths every preview goes (the list cleared, the screen left).
export const outlineClearPreview = quiet(
  "outline_clear_preview",
  (paths?: ArgsOf<"outline_clear_preview">["paths"]) => (paths ? { paths } : {}),
  false,
);

const MOSAIC_ONLY = "Face mosaic runs in the desktop app only";
export const faceDetectBatch = withFallback<[string[], boolean?], AnswerOf<"face_detect_batch">>(
  "face_detect_batch",
  () => [],
  (paths, highRecall = false) => ({ paths, highRecall }),
);
export const cancelFaceDetect = canceller("cancel_face_detect");
export const faceMosaicImages = requests("face_mosaic_images", MOSAIC_ONLY);
export const cancelFaceMosaic = canceller("cancel_face_mosaic");
export const faceMosaicCopy = copy("face_mosaic_copy", MOSAIC_ONLY);
