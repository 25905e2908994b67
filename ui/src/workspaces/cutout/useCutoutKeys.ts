// The cutout's keys while its screen is active and no text field has the focus: Command or Control
// with Z, Shift Z, Enter, C, 0, + and -; alone, V or S, B, E, H, [ and ].
import type { RefObject } from "react";
import { isTextField, useShortcut } from "../shared/hooks";
import type { StageHandle } from "../shared/stage/EditingStage";
import { MAX_RADIUS, MIN_RADIUS, RADIUS_STEP } from "./state";
import type { CutoutModel } from "./useCutout";

export function useCutoutKeys(active: boolean, model: CutoutModel, stage: RefObject<StageHandle>) {
  useShortcut(active, (event) => {
    if (isTextField(event.target) || event.altKey || !model.doc) return;
    const key = event.key.toLowerCase();
    const act = (run: () => void) => {
      event.preventDefault();
      run();
    };
    if (event.metaKey || event.ctrlKey) {
      if (key === "z") return act(event.shiftKey ? model.redo : model.undo);
      if (key === "enter") return act(() => void model.exportImage());
      if (key === "c" && model.hasSelection && (window.getSelection()?.toString() ?? "") === "") return act(() => void model.copy());
      if (key === "0") return act(() => stage.current?.reset());
      if (key === "+" || key === "=") return act(() => stage.current?.zoomBy(1.25));
      if (key === "-") return act(() => stage.current?.zoomBy(0.8));
      return;
    }
    if (event.shiftKey) return;
    if (key === "v" || key === "s") return act(() => model.setTool("ai"));
    if (key === "b") return act(() => model.setTool("keep"));
    if (key === "e") return act(() => model.setTool("erase"));
    if (key === "h") return act(() => model.setTool("pan"));
    if (key === "[") return act(() => model.setRadius(Math.max(MIN_RADIUS, model.radius - RADIUS_STEP)));
    if (key === "]") return act(() => model.setRadius(Math.min(MAX_RADIUS, model.radius + RADIUS_STEP)));
  });
}
