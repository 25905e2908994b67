// The eraser's keys while its screen is active and no text field has the focus: Command or Control
// with O, Z, Shift Z, Enter, C, 0, + and -; alone, Enter, Escape, B, E, H, [ and ], and the
// backslash held to compare.
import type { RefObject } from "react";
import { isTextField, useShortcut } from "../shared/hooks";
import type { StageHandle } from "../shared/stage/EditingStage";
import { anyErase, largestRadius, MIN_RADIUS, RADIUS_STEP } from "./state";
import type { EraserModel } from "./useEraser";

export function useEraserKeys(active: boolean, model: EraserModel, stage: RefObject<StageHandle>, setComparing: (on: boolean) => void) {
  useShortcut(
    active,
    (event) => {
      if (isTextField(event.target) || event.altKey) return;
      const key = event.key.toLowerCase();
      const act = (run: () => void) => {
        event.preventDefault();
        run();
      };
      if (event.metaKey || event.ctrlKey) {
        if (key === "o" && !event.shiftKey) return act(() => void model.open());
        if (!model.doc) return;
        if (key === "z") return act(event.shiftKey ? model.redo : model.undo);
        if (key === "enter") return act(() => void model.exportImage());
        if (key === "c" && !event.shiftKey && (window.getSelection()?.toString() ?? "") === "") return act(() => void model.copy());
        if (key === "0") return act(() => stage.current?.reset());
        if (key === "+" || key === "=") return act(() => stage.current?.zoomBy(1.25));
        if (key === "-") return act(() => stage.current?.zoomBy(0.8));
        return;
      }
      if (!model.doc || event.shiftKey) return;
      const largest = largestRadius(model.doc.width, model.doc.height);
      if (key === "enter" && !model.autoApply && anyErase(model.pending)) return act(() => void model.apply());
      if (key === "escape" && model.pending.length > 0) return act(model.clearMask);
      if (key === "b") return act(() => model.setTool("brush"));
      if (key === "e" && (!model.autoApply || model.pending.length > 0)) return act(() => model.setTool("unmark"));
      if (key === "h") return act(() => model.setTool("pan"));
      if (key === "[") return act(() => model.setRadius(Math.max(MIN_RADIUS, model.radius - RADIUS_STEP)));
      if (key === "]") return act(() => model.setRadius(Math.min(largest, model.radius + RADIUS_STEP)));
      if (key === "\\" && model.edits.editCount > 0) return act(() => setComparing(true));
    },
    (event) => event.key === "\\" && setComparing(false),
  );
}
