// What a workspace does only while it is the active tool: its two keys and window drops.
import { useEffect, useRef, useState, type DragEvent } from "react";
import { desktop } from "../../commands";
import { onImageDrop } from "../../commands";

export interface WorkspaceKeys {
  onOpen?: () => void;
  onRun?: () => void;
}

// Command or Control with O opens the picker, with Enter runs; both take the key event.
export function useWorkspaceKeys(active: boolean, keys: WorkspaceKeys): void {
  const latest = useRef(keys);
  latest.current = keys;
  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      if (!(event.metaKey || event.ctrlKey) || event.altKey || event.shiftKey) return;
      const action = event.key === "Enter" ? latest.current.onRun
        : event.key.toLowerCase() === "o" ? latest.current.onOpen : undefined;
      if (!action) return;
      event.preventDefault();
      action();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [active]);
}

// The drop overlay's state and the dropped images; nothing comes in while a run is going on.
export function useImageDrops(active: boolean, busy: boolean, onDrop: (paths: string[]) => void): boolean {
  const [dragging, setDragging] = useState(false);
  const latest = useRef({ busy, onDrop });
  latest.current = { busy, onDrop };
  useEffect(() => {
    if (!active) return;
    const end = onImageDrop({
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
  const latest = useRef(onStep);
  latest.current = onStep;
  useEffect(() => {
    if (!on) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
      if (event.metaKey || event.ctrlKey || event.altKey) return;
      const target = event.target as HTMLElement | null;
      if (target && (target.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(target.tagName) || target.getAttribute("role") === "slider")) return;
      event.preventDefault();
      latest.current(event.key === "ArrowLeft" ? -1 : 1);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [on]);
}
