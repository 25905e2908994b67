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
      {/* In the rail, between its tools and its links at the bottom: the one place no workspace
          puts a control. The top holds the headers' actions, the rails' first cards and the
          editors' toolbars, the right the inspectors and their run buttons, the bottom the
          totals a run leaves, the GIF timeline and the stitch strip. */}
      <Toaster position="bottom-left" offset={TOAST_OFFSET} gap={4} style={TOAST_STYLE} theme={theme} icons={{ loading: <Spinner /> }} />
    </Tooltip.Provider>
  );
}

// Inside the rail's padding, above its links (four rows, one of two lines in some languages).
const TOAST_OFFSET = { left: 8, bottom: 190 };
// As wide as the rail's items; the toasts behind the newest peek out by the small gap only.
const TOAST_STYLE = { "--width": "calc(var(--rail-width) - 16px)" } as CSSProperties;

export function App() {
  return (
    <ThemeProvider storageKey={THEME_KEY} defaultTheme="system">
      <Root />
    </ThemeProvider>
  );
}
