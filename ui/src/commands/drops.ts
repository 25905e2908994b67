// Files dragged onto the window, with their paths (the shell's drop events).
import type { Unlisten } from "./bridge";
import { listenEvent } from "./core";
import type { DropPayload } from "./types";
import { isIntakeImage } from "../lib/paths";

export interface DropHandlers {
  onEnter?: (paths: string[]) => void;
  onDrop: (paths: string[]) => void;
  onLeave?: () => void;
}

function subscribe(handlers: DropHandlers, keep: (path: string) => boolean, failureText: string): Unlisten {
  const ends = [
    listenEvent<DropPayload>(
      "velmora://drag-enter",
      (p) => {
        if (p.paths.length > 0) handlers.onEnter?.(p.paths);
      },
      failureText,
    ),
    listenEvent<DropPayload>(
      "velmora://drag-drop",
      (p) => {
        const paths = p.paths.filter(keep);
        if (paths.length > 0) handlers.onDrop(paths);
        else handlers.onLeave?.();
      },
      failureText,
    ),
    listenEvent<null>("velmora://drag-leave", () => handlers.onLeave?.(), failureText),
  ];
  return () => ends.forEach((end) => end());
}

// Drops of images only: other files are left out, and a drop of none of them counts as leaving.
export const onImageDrop = (handlers: DropHandlers) => subscribe(handlers, isIntakeImage, "drag & drop listener failed");
// Every dropped path, folders and other files included.
export const onRawDrop = (handlers: DropHandlers) => subscribe(handlers, () => true, "raw drag & drop listener failed");
