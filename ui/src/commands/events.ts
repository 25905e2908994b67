// One subscription per back-end event; each hands its payload on and answers the function that
// ends it (nothing is subscribed outside the application).
import { listenEvent } from "./core";
import type { CommandAnswers } from "./generated";
import type {
  BatchItem,
  CompressOutcome,
  ConvertOutcome,
  RotateOutcome,
  SplitOutcome,
  JsonObject,
  MockupCatalogUpdated,
  ModelDownloadProgress,
  PhaseProgress,
} from "./types";

const on =
  <T>(name: string, failureText: string) =>
  (handler: (payload: T) => void) =>
    listenEvent<T>(name, handler, failureText);

export const onCompressProgress = on<BatchItem<CompressOutcome>>("velmora://compress-progress", "compress progress listener failed");
export const onConvertProgress = on<BatchItem<ConvertOutcome>>("velmora://convert-progress", "convert progress listener failed");
export const onResizeProgress = on<CommandAnswers["resize_images"][number]>("velmora://resize-progress", "resize progress listener failed");
export const onSubjectDetectProgress = on<CommandAnswers["detect_subjects_batch"][number]>(
  "velmora://subject-detect-progress",
  "subject detect progress listener failed",
);
export const onRotateProgress = on<BatchItem<RotateOutcome>>("velmora://rotate-progress", "rotate progress listener failed");
export const onSplitProgress = on<BatchItem<SplitOutcome>>("velmora://split-progress", "split progress listener failed");
export const onUpscaleProgress = on<PhaseProgress>("velmora://upscale-progress", "upscale progress listener failed");
export const onRemoveBgProgress = on<PhaseProgress>("velmora://remove-bg-progress", "remove-bg progress listener failed");
export const onWatermarkProgress = on<CommandAnswers["watermark_images"][number]>(
  "velmora://watermark-progress",
  "watermark progress listener failed",
);
export const onWhiteBgProgress = on<PhaseProgress>("velmora://white-bg-progress", "white-bg progress listener failed");
export const onPipelineProgress = on<JsonObject>("velmora://pipeline-progress", "pipeline progress listener failed");
export const onFaceDetectProgress = on<CommandAnswers["face_detect_batch"][number]>(
  "velmora://face-detect-progress",
  "face-detect progress listener failed",
);
// One report per finished file, in the batch's own item form (no phases).
export const onFaceMosaicProgress = on<CommandAnswers["face_mosaic_images"][number]>(
  "velmora://face-mosaic-progress",
  "face-mosaic progress listener failed",
);
export const onOutlineProgress = on<PhaseProgress>("velmora://outline-progress", "outline progress listener failed");
export const onExifInspectProgress = on<CommandAnswers["exif_inspect_images"][number]>(
  "velmora://exif-inspect-progress",
  "exif inspect progress listener failed",
);
export const onExifCleanProgress = on<CommandAnswers["exif_clean_images"][number]>(
  "velmora://exif-clean-progress",
  "exif clean progress listener failed",
);
export const onModelDownloadProgress = on<ModelDownloadProgress>(
  "velmora://model-download-progress",
  "model download progress listener failed",
);
export const onMockupCatalogUpdated = on<MockupCatalogUpdated>(
  "velmora://mockup-catalog-updated",
  "mockup catalog-updated listener failed",
);
export const onShowAbout = on<null>("velmora://show-about", "about menu listener failed");
export const onShowSettings = on<null>("velmora://show-settings", "settings menu listener failed");
export const onOpenDocs = on<null>("velmora://open-docs", "open-docs menu listener failed");
export const onCheckUpdates = on<null>("velmora://check-updates", "check-updates menu listener failed");
