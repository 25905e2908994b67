// The shell's open dialog and the addresses under which the page loads local files.
import { bridge, type OpenDialogOptions } from "./bridge";

// The chosen path, paths, or null when the dialog was dismissed; null outside the application.
export const openDialog = (options: OpenDialogOptions): Promise<string | string[] | null> =>
  bridge ? bridge.dialog.open(options) : Promise.resolve(null);

// The local-file address of a path (the shell serves images inside its file scope only).
export const assetUrl = (path: string): string => (bridge ? bridge.convertFileSrc(path) : path);
