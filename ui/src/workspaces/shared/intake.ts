// How files come in: the shell's pickers and the shared reader of one image file.
import { assetUrl, fileMeta, openDialog } from "../../commands";
import { INTAKE_EXTENSIONS, baseName, fileExtension, isIntakeImage } from "../../lib/paths";
import { newItemId } from "./items";

export interface PickOptions {
  title?: string;
  filterName?: string;
  extensions?: readonly string[];
}

const dialogOptions = (options: PickOptions, multiple: boolean) => ({
  title: options.title ?? "Open image",
  multiple,
  directory: false,
  filters: [{ name: options.filterName ?? "Images", extensions: [...(options.extensions ?? INTAKE_EXTENSIONS)] }],
});

const asList = (answer: string | string[] | null): string[] => (answer === null ? [] : Array.isArray(answer) ? answer : [answer]);

// The chosen paths that are images; an empty list when dismissed or outside the application.
export async function pickImages(options: PickOptions = {}): Promise<string[]> {
  return asList(await openDialog(dialogOptions(options, true))).filter(isIntakeImage);
}

export async function pickImage(options: PickOptions = {}): Promise<string | null> {
  return asList(await openDialog(dialogOptions(options, false))).find(isIntakeImage) ?? null;
}

export async function pickFolder(title: string): Promise<string | null> {
  return asList(await openDialog({ title, multiple: false, directory: true }))[0] ?? null;
}

export interface LoadedImage {
  id: string;
  name: string;
  src: string;
  path: string;
  width: number;
  height: number;
  sizeBytes: number;
  kind: string;
}

// The web view's own decoder tells the pixel size, as it will show the picture.
export function naturalSize(src: string, errorText: string): Promise<{ width: number; height: number }> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.decoding = "async";
    image.onload = () => resolve({ width: image.naturalWidth, height: image.naturalHeight });
    image.onerror = () => reject(new Error(errorText));
    image.src = src;
  });
}

// The local-file scheme refuses a file outside the folders the page may show with a 403 and
// this text; the reader then says so instead of calling the picture unreadable.
export const OUTSIDE_SCOPE_REFUSAL = "outside the allowed folders";

export async function isOutsideScope(src: string): Promise<boolean> {
  try {
    const answer = await fetch(src);
    return answer.status === 403 && (await answer.text()) === OUTSIDE_SCOPE_REFUSAL;
  } catch {
    return false;
  }
}

export async function loadImageFromPath(
  path: string,
  errorText = "Couldn't read the image",
  outsideText = "This file is outside the folders this app may show",
): Promise<LoadedImage> {
  const meta = await fileMeta(path);
  const src = assetUrl(path);
  let size: { width: number; height: number };
  try {
    size = await naturalSize(src, errorText);
  } catch (error) {
    if (await isOutsideScope(src)) throw new Error(outsideText);
    throw error;
  }
  const { width, height } = size;
  return {
    id: newItemId(),
    name: meta.name || baseName(path),
    src,
    path,
    width,
    height,
    sizeBytes: meta.sizeBytes,
    kind: fileExtension(path) || "png",
  };
}
