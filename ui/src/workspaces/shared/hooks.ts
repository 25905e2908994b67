// What a workspace does only while it is the active tool: its two keys and window drops.
import { useEffect, useRef, useState, type DragEvent } from "react";
import { desktop } from "../../commands";
import { onImageDrop, onRawDrop, type DropHandlers } from "../../commands";
import type { Unlisten } from "../../commands/bridge";

export interface WorkspaceKeys {
  onOpen?: () => void;
  onRun?: () => void;
}

// Where typing goes: a key there belongs to the field, not to a shortcut.
export const isTextField = (target: EventTarget | null): boolean =>
  target instanceof HTMLElement && (target.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName));

// The window's key events while `active`, to the newest handlers (they need not be stable).
export function useShortcut(active: boolean, onKeyDown: (event: KeyboardEvent) => void, onKeyUp?: (event: KeyboardEvent) => void): void {
  const latest = useRef({ onKeyDown, onKeyUp });
  latest.current = { onKeyDown, onKeyUp };
  useEffect(() => {
    if (!active) return;
    const down = (event: KeyboardEvent) => latest.current.onKeyDown(event);
    const up = (event: KeyboardEvent) => latest.current.onKeyUp?.(event);
    window.addEventListener("keydown", down);
    window.addEventListener("keyup", up);
    return () => {
      window.removeEventListener("keydown", down);
      window.removeEventListener("keyup", up);
    };
  }, [active]);
}

// Command or Control with O opens the picker, with Enter runs; both take the key event.
export function useWorkspaceKeys(active: boolean, keys: WorkspaceKeys): void {
  useShortcut(active, (event) => {
    if (!(event.metaKey || event.ctrlKey) || event.altKey || event.shiftKey) return;
    const action = event.key === "Enter" ? keys.onRun : event.key.toLowerCase() === "o" ? keys.onOpen : undefined;
    if (!action) return;
    event.preventDefault();
    action();
  });
}

// The drop overlay's state and the dropped paths `listen` lets through; nothing comes in while a
// run is going on.
function useDrops(
  listen: (handlers: DropHandlers) => Unlisten,
  active: boolean,
  busy: boolean,
  onDrop: (paths: string[]) => void,
): boolean {
  const [dragging, setDragging] = useState(false);
  const latest = useRef({ busy, onDrop, listen });
  latest.current = { busy, onDrop, listen };
  useEffect(() => {
    if (!active) return;
    const end = latest.current.listen({
      onEnter: () => setDragging(!latest.current.busy),
      onLeave: () => setDragging(false),
      onDrop: (paths) => {
        setDragging(false);
        if (!latest.current.busy) latest.current.onDrop(paths);
      },
    });
    return () => {
      end();
      setDragging(false);
    };
  }, [active]);
  return dragging;
}

// Dropped images only.
export const useImageDrops = (active: boolean, busy: boolean, onDrop: (paths: string[]) => void): boolean =>
  useDrops(onImageDrop, active, busy, onDrop);

// Every dropped path, folders and files of any kind: for a screen whose own scan sorts them out.
export const useRawDrops = (active: boolean, busy: boolean, onDrop: (paths: string[]) => void): boolean =>
  useDrops(onRawDrop, active, busy, onDrop);

// The browser preview's stand-in for window drops: the page's own drag events over the workspace.
export function usePageDrops(busy: boolean, onDrop: (files: File[]) => void) {
  const [dragging, setDragging] = useState(false);
  if (desktop) return { dragging: false, handlers: {} };
  const carriesFiles = (event: DragEvent) => event.dataTransfer.types.includes("Files");
  return {
    dragging,
    handlers: {
      onDragOver: (event: DragEvent) => {
        if (!carriesFiles(event)) return;
        event.preventDefault();
        if (!busy) setDragging(true);
      },
      onDragLeave: (event: DragEvent) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setDragging(false);
      },
      onDrop: (event: DragEvent) => {
        if (!carriesFiles(event)) return;
        event.preventDefault();
        setDragging(false);
        if (!busy) onDrop([...event.dataTransfer.files].filter((file) => file.type.startsWith("image/")));
      },
    },
  };
}

// Arrow Left and Right while `on`, outside text fields: a step back or forward.
export function useArrowSteps(on: boolean, onStep: (step: -1 | 1) => void): void {
  useShortcut(on, (event) => {
    if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
    if (event.metaKey || event.ctrlKey || event.altKey) return;
    // a slider takes its own arrows, and so does a control that used them already (a radio group)
    if (event.defaultPrevented || isTextField(event.target) || (event.target as HTMLElement | null)?.getAttribute?.("role") === "slider")
      return;
    event.preventDefault();
    onStep(event.key === "ArrowLeft" ? -1 : 1);
  });
}
