// The root: theme, the window-wide context-menu rule, tooltips, models, updates, the frame and
// the one toast area.
import * as Tooltip from "@radix-ui/react-tooltip";
import { useEffect } from "react";
import { Toaster } from "sonner";
import { ModelProvider } from "./models/ModelProvider";
import { Frame } from "./shell/Frame";
import { ThemeProvider, useTheme } from "./shell/theme";
import { UpdateProvider } from "./updates/UpdateProvider";
import { THEME_KEY } from "./lib/preferences";
import { Spinner } from "./components/Spinner";

function Root() {
  const { theme } = useTheme();
  // The web view's own context menu (reload, inspect) means nothing in this application.
  useEffect(() => {
    const suppress = (event: MouseEvent) => event.preventDefault();
    window.addEventListener("contextmenu", suppress);
    return () => window.removeEventListener("contextmenu", suppress);
  }, []);
  return (
    <Tooltip.Provider delayDuration={400}>
      <ModelProvider>
        <UpdateProvider>
          <Frame />
        </UpdateProvider>
      </ModelProvider>
      {/* Top centre, just under the view headers: the corners hold the header actions and run
          buttons, and the bottom the footer totals, run bars and the GIF timeline. */}
      <Toaster position="top-center" offset={TOAST_OFFSET} theme={theme} icons={{ loading: <Spinner /> }} />
    </Tooltip.Provider>
  );
}

// The view header's height and a gap.
const TOAST_OFFSET = 56;

export function App() {
  return (
    <ThemeProvider storageKey={THEME_KEY} defaultTheme="system">
      <Root />
    </ThemeProvider>
  );
}
