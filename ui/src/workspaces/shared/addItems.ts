// The common steps of bringing files into a batch list: reading dropped or picked paths one
// after another with a toast per unreadable file, and the toast that counts what came in.
import { errorText } from "../../commands";
import { baseName } from "../../lib/paths";
import { notify } from "../../shell/toast";
import { loadImageFromPath, type LoadedImage } from "./intake";

export interface ReadTexts {
  openError: string; // the toast's title: "Couldn't open the image"
  readError?: string; // the reader's own text for a picture that does not decode
  outsideScope?: string; // the reader's text for a file outside the folders the page may show
}

// Reads the sources one after another; one that fails gives its toast, named by `nameOf`.
export async function readEach<S>(
  sources: readonly S[],
  read: (source: S) => Promise<LoadedImage>,
  nameOf: (source: S) => string,
  openError: string,
): Promise<LoadedImage[]> {
  const loaded: LoadedImage[] = [];
  for (const source of sources) {
    try {
      loaded.push(await read(source));
    } catch (error) {
      notify.error(openError, { description: `${nameOf(source)} — ${errorText(error)}` });
    }
  }
  return loaded;
}

export const readPaths = (paths: readonly string[], texts: ReadTexts): Promise<LoadedImage[]> =>
  readEach(
    paths,
    (path) => loadImageFromPath(path, texts.readError, texts.outsideScope),
    (path) => baseName(path) || path,
    texts.openError,
  );

export const ADDED_TOAST_MS = 1600;

export function announceAdded(offered: number, appended: number, text: (count: number) => string): void {
  if (offered > 0) notify.success(text(appended), { duration: ADDED_TOAST_MS });
}
