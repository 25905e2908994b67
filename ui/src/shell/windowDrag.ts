// Areas that move the window when dragged, where the page draws the title bar itself (macOS
// overlay, Windows). On Linux the window manager's title bar does that.
import type { PointerEvent } from "react";
import { startWindowDragging } from "../commands";
import { currentPlatform } from "./platform";

export function startWindowDrag(event: PointerEvent<HTMLElement>): void {
  if (currentPlatform() === "linux" || event.button !== 0) return;
  if (event.target !== event.currentTarget) return; // controls inside the strip keep their clicks
  startWindowDragging().catch(() => {});
}
