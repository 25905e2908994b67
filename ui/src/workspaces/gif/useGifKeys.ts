// The GIF editor's keys while it is the active tool. Command or Control with O and Enter always;
// the rest with a document and the focus outside text fields and lists.
import { isTextField, useShortcut } from "../shared/hooks";
import { orient } from "./geometry";
import { stepZoom } from "./Stage";
import type { GifEditor } from "./useGifEditor";
import type { GifJobs } from "./useGifJobs";

// Lists and sliders take their own arrows and letters.
const typingInto = (target: EventTarget | null) =>
  isTextField(target) || (target instanceof HTMLElement && !!target.closest("[role=listbox],[role=slider]"));

export function useGifKeys(active: boolean, e: GifEditor, j: GifJobs): void {
  useShortcut(
    active,
    (event) => {
      const mod = event.metaKey || event.ctrlKey;
      const key = event.key;
      const run = (action: () => void) => {
        event.preventDefault();
        action();
      };
      if (mod && !event.altKey && key.toLowerCase() === "o" && !event.shiftKey) return run(() => void e.pick());
      if (mod && key === "Enter") return run(() => void (e.tool === "split" ? j.splitFrames() : j.exportGif()));
      // (a control that took the key itself, such as a radio group's arrows, keeps it)
      if (!e.doc || typingInto(event.target) || e.busy || event.defaultPrevented) return;
      // A focused button takes Space itself, and Enter unless Crop or Trim waits to be applied.
      const onButton = event.target instanceof HTMLButtonElement;
      if (onButton && (key === " " || (key === "Enter" && e.tool !== "crop" && e.tool !== "trim"))) return;
      const live = e.stageMode === "edit";
      if (mod) {
        if (key.toLowerCase() === "z") return run(event.shiftKey ? e.redo : e.undo);
        if (key.toLowerCase() === "y") return run(e.redo);
        if (key === "=" || key === "+") return run(() => e.setZoom(stepZoom(e.zoom, 1)));
        if (key === "-") return run(() => e.setZoom(stepZoom(e.zoom, -1)));
        if (key === "0") return run(() => e.setZoom(null));
        return;
      }
      if (event.altKey) return;
      const turn = (op: "right" | "flipH" | "flipV") => e.setParams(orient(e.params, op));
      switch (key) {
        case "Enter":
          if (e.tool === "crop") return run(e.applyCrop);
          if (e.tool === "trim") return run(e.applyTrim);
          return;
        case "Escape":
          if (e.tool) return run(e.closeTool);
          return;
        case "c":
        case "C":
          return run(() => e.toggleTool("crop"));
        case "t":
        case "T":
          return run(() => e.toggleTool("trim"));
        case " ":
          if (live && e.doc.frameCount > 1) run(() => e.setPlaying(!e.playing));
          return;
        case "ArrowLeft":
          if (live) run(() => e.step(-1));
          return;
        case "ArrowRight":
          if (live) run(() => e.step(1));
          return;
        case "[":
          if (e.tool === "trim" && e.draftTrim) run(() => e.setDraftTrim({ ...e.draftTrim!, start: Math.min(e.frame, e.draftTrim!.end) }));
          return;
        case "]":
          if (e.tool === "trim" && e.draftTrim) run(() => e.setDraftTrim({ ...e.draftTrim!, end: Math.max(e.frame, e.draftTrim!.start) }));
          return;
        case "r":
        case "R":
          if (live) run(() => turn("right"));
          return;
        case "h":
        case "H":
          if (live) run(() => turn("flipH"));
          return;
        case "v":
        case "V":
          if (live) run(() => turn("flipV"));
          return;
        case "\\":
          if (e.tool !== "crop" && !event.repeat) run(() => e.setComparing(true));
          return;
      }
    },
    (event) => {
      if (event.key === "\\") e.setComparing(false);
    },
  );
}
