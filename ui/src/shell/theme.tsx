// The theme choice ("system", "dark" or "light"), applied to the page and sent to the window.
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { setWindowTheme } from "../commands";
import type { ThemeChoice } from "../commands/types";
import { readStored, writeStored } from "../lib/storage";

export const THEME_CHOICES: readonly ThemeChoice[] = ["system", "dark", "light"];
const DARK_QUERY = "(prefers-color-scheme: dark)";

export const parseThemeChoice = (value: string | null, fallback: ThemeChoice): ThemeChoice =>
  THEME_CHOICES.includes(value as ThemeChoice) ? (value as ThemeChoice) : fallback;

export const effectiveTheme = (choice: ThemeChoice, systemDark: boolean): "dark" | "light" =>
  choice === "system" ? (systemDark ? "dark" : "light") : choice;

// The root gets exactly one of "light" and "dark"; colours jump instead of fading, because
// every transition is off until two frames after the change.
function paintTheme(choice: ThemeChoice): void {
  const dark = effectiveTheme(choice, window.matchMedia(DARK_QUERY).matches) === "dark";
  const root = document.documentElement;
  root.classList.add("theme-switching");
  root.classList.remove("light", "dark");
  root.classList.add(dark ? "dark" : "light");
  document.querySelector('meta[name="theme-color"]')?.setAttribute("content", dark ? "#000000" : "#FFFFFF");
  requestAnimationFrame(() => requestAnimationFrame(() => root.classList.remove("theme-switching")));
}

export function applyTheme(choice: ThemeChoice): void {
  paintTheme(choice);
  void setWindowTheme(choice);
}

interface ThemeState {
  theme: ThemeChoice;
  setTheme: (choice: ThemeChoice) => void;
}

const ThemeContext = createContext<ThemeState | null>(null);

export function useTheme(): ThemeState {
  const value = useContext(ThemeContext);
  if (!value) throw new Error("useTheme must be used inside <ThemeProvider>");
  return value;
}

export function ThemeProvider({
  storageKey,
  defaultTheme,
  children,
}: {
  storageKey: string;
  defaultTheme: ThemeChoice;
  children: ReactNode;
}) {
  const [theme, setThemeState] = useState<ThemeChoice>(() => parseThemeChoice(readStored(storageKey), defaultTheme));

  useEffect(() => applyTheme(theme), [theme]);

  // While following the system, follow its changes too. Only the page is repainted: the window
  // already follows the system, and telling it "system" again would undo a choice made meanwhile.
  useEffect(() => {
    if (theme !== "system") return;
    const query = window.matchMedia(DARK_QUERY);
    const changed = () => paintTheme("system");
    query.addEventListener("change", changed);
    return () => query.removeEventListener("change", changed);
  }, [theme]);

  // Another document of this origin changed the choice.
  useEffect(() => {
    const changed = (event: StorageEvent) => {
      if (event.key === storageKey) setThemeState(parseThemeChoice(event.newValue, defaultTheme));
    };
    window.addEventListener("storage", changed);
    return () => window.removeEventListener("storage", changed);
  }, [storageKey, defaultTheme]);

  const setTheme = useCallback(
    (choice: ThemeChoice) => {
      writeStored(storageKey, choice);
      setThemeState(choice);
    },
    [storageKey],
  );

  const value = useMemo(() => ({ theme, setTheme }), [theme, setTheme]);
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}
