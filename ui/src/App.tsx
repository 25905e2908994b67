// The root: theme, the window-wide context-menu rule, tooltips, models, updates, the frame and
// the one toast area.
import * as Tooltip from "@radix-ui/react-tooltip";
import { useEffect, type CSSProperties } from "react";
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
      {/* Bottom left of the view, over the footer's progress: the top holds the headers' actions,
          the rails' first cards and the editors' toolbars, the right the inspectors and their
          run buttons. */}
      <Toaster position="bottom-left" offset={TOAST_OFFSET} gap={4} style={TOAST_STYLE} theme={theme} icons={{ loading: <Spinner /> }} />
    </Tooltip.Provider>
  );
}

// Right of the rail and of a view's left panel (shell.css keeps the width), inside the footer's
// height.
const TOAST_OFFSET = { left: "calc(var(--toast-left) + 12px)", bottom: "calc(var(--toast-bottom) + 2px)" };
// Narrower than the library's default; the toasts behind the newest peek out by the small gap only.
const TOAST_STYLE = { "--width": "300px" } as CSSProperties;

export function App() {
  return (
    <ThemeProvider storageKey={THEME_KEY} defaultTheme="system">
      <Root />
    </ThemeProvider>
  );
}
