// The batch conversion tools: compress, convert, crop and resize (with subject detection),
// rotate, split and watermark.
import { desktop, errorText, none, refusing, sendCommand, withFallback } from "./core";
import { builtInFonts } from "./fonts";
import type { AnswerOf, RequestOf, RequestsOf, SystemFont } from "./types";
import type { CommandAnswers } from "./generated";

// The commands that answer a bare flag: the tools' cancels.
type Cancel = { [C in keyof CommandAnswers]: CommandAnswers[C] extends boolean ? C : never }[keyof CommandAnswers];
// A tool's cancel command: whether a run was found; never waits for the batch.
export const canceller = (name: Cancel) => withFallback<[], AnswerOf<Cancel>>(name, () => false, none);
// A batch command: the list of requests, answered item by item.
const batch = <C extends keyof CommandAnswers>(name: C, desktopOnly: string) =>
  refusing<[RequestsOf<C>], AnswerOf<C>>(name, desktopOnly, (requests) => ({ requests }));

export const compressImages = batch("compress_images", "Compression runs in the desktop app only");
export const cancelCompress = canceller("cancel_compress");

export const convertImages = batch("convert_images", "Conversion runs in the desktop app only");
export const cancelConvert = canceller("cancel_convert");

const RESIZE_ONLY = "Resize runs in the desktop app only";
export const resizeImage = refusing<[RequestOf<"resize_image">], AnswerOf<"resize_image">>("resize_image", RESIZE_ONLY, (request) => ({
  request,
}));
export const resizeImages = batch("resize_images", RESIZE_ONLY);
export const cancelResize = canceller("cancel_resize");

// Answers nothing for an empty path, without asking.
export function cropAlphaSnapTargets(path: string): Promise<CommandAnswers["crop_alpha_snap_targets"] | null> {
  if (!desktop || path === "") return Promise.resolve(null);
  return sendCommand<CommandAnswers["crop_alpha_snap_targets"]>("crop_alpha_snap_targets", { path });
}

export type SubjectEngine = "auto" | string;
const DETECT_ONLY = "Subject detection runs in the desktop app only";
export const subjectDetectCapabilities = withFallback<[], AnswerOf<"subject_detect_capabilities">>(
  "subject_detect_capabilities",
  () => ({ visionAvailable: false, visionForegroundAvailable: false, platform: "web" }),
  none,
);
export const detectSubjectBounds = refusing<[string, SubjectEngine?], AnswerOf<"detect_subject_bounds">>(
  "detect_subject_bounds",
  DETECT_ONLY,
  (path, engine = "auto") => ({ path, engine }),
);
export const detectSubjectsBatch = refusing<[string[], SubjectEngine?], CommandAnswers["detect_subjects_batch"]>(
  "detect_subjects_batch",
  DETECT_ONLY,
  (paths, engine = "auto") => ({ paths, engine }),
);
export const cancelDetectSubjects = canceller("cancel_detect_subjects");

// Subject detection that needs the background model names it after this prefix; callers offer
// the download instead of showing the text.
export const MODEL_REQUIRED_PREFIX = "MODEL_REQUIRED:";
export function requiredModelOf(error: unknown): string | null {
  const text = errorText(error);
  return text.startsWith(MODEL_REQUIRED_PREFIX) ? text.slice(MODEL_REQUIRED_PREFIX.length) : null;
}

export const rotateImages = batch("rotate_images", "Rotate & Flip runs in the desktop app only");
export const cancelRotate = canceller("cancel_rotate");

export const splitImages = batch("split_images", "Image Split runs in the desktop app only");
export const cancelSplit = canceller("cancel_split");

export const watermarkImages = batch("watermark_images", "Watermarking runs in the desktop app only");
export const cancelWatermark = canceller("cancel_watermark");

// The installed font families, asked once: every caller shares the first request. An empty
// answer or a failure gives the built-in list; after a failure the next call asks again.
let fontsRequest: Promise<SystemFont[]> | null = null;
export function listSystemFonts(): Promise<SystemFont[]> {
  if (!desktop) return Promise.resolve(builtInFonts());
  if (fontsRequest) return fontsRequest;
  const request: Promise<SystemFont[]> = sendCommand<AnswerOf<"list_system_fonts">>("list_system_fonts").then(
    (fonts) => (Array.isArray(fonts) && fonts.length > 0 ? fonts : builtInFonts()),
    () => {
      if (fontsRequest === request) fontsRequest = null;
      return builtInFonts();
    },
  );
  fontsRequest = request;
  return request;
}
