// The window itself, for the areas the page draws where a title bar would be.
import { bridge } from "./bridge";

export const startWindowDragging = (): Promise<void> => (bridge ? bridge.window.startDragging().then(() => undefined) : Promise.resolve());
