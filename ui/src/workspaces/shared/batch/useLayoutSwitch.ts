// The layout a batch workspace shows, stored per tool, and the switch between layouts.
import { startTransition, useCallback, useEffect, useRef, useState } from "react";
import { readChoice, writeStored } from "../../../lib/storage";

// "single", "stage" and "canvas" are the compare layout under the names that tools without a before/after
// view store; "sidebar" puts the list in a column beside the view of the selected item.
export type BatchLayout = "compare" | "single" | "stage" | "canvas" | "grid" | "list" | "sidebar";

const SWITCH_DEFER_MS = 600;

export const readLayout = <L extends BatchLayout>(key: string, layouts: readonly L[]): L => readChoice(key, layouts, layouts[0]);

/**
 * The chosen layout (under local-storage `key`; a missing or other value means the first of
 * `layouts`) and the one shown. The switcher answers at once; the old layout goes a frame and a
 * task later and the new one comes in the task after that, with its thumbnails waiting a moment
 * (`deferThumbs`), so switching a long list never holds up the click or the page.
 */
export function useLayoutSwitch<L extends BatchLayout>(key: string, layouts: readonly L[]) {
  const [chosen, setChosen] = useState<L>(() => readLayout(key, layouts));
  const [shown, setShown] = useState<L | null>(chosen);
  const [deferThumbs, setDeferThumbs] = useState(false);
  const timers = useRef<number[]>([]);
  useEffect(() => () => timers.current.forEach((id) => window.clearTimeout(id)), []);
  const later = (run: () => void, ms = 0) => timers.current.push(window.setTimeout(run, ms));
  const choose = useCallback(
    (layout: L) => {
      setChosen(layout);
      writeStored(key, layout);
      requestAnimationFrame(() =>
        later(() => {
          setShown(null);
          later(() =>
            startTransition(() => {
              setDeferThumbs(true);
              setShown(layout);
              later(() => setDeferThumbs(false), SWITCH_DEFER_MS);
            }),
          );
        }),
      );
    },
    [key],
  );
  return { chosen, shown, deferThumbs, choose };
}
