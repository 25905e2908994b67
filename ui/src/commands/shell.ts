// The shell's commands: identity, theme, web addresses, reveal, clipboard, file facts.
import { desktop, plain, quiet, sendCommand } from "./core";
import type { AppInfo, FileMeta, ThemeChoice } from "./types";

// Answers nothing outside the application, and nothing (logged) when the command fails.
export async function appInfo(): Promise<AppInfo | null> {
  if (!desktop) return null;
  try {
    return await sendCommand<AppInfo>("app_info");
  } catch (error) {
    console.error("app_info failed", error);
    return null;
  }
}

export const setWindowTheme = quiet("set_window_theme", (theme: ThemeChoice) => ({ theme }));

// In a plain browser the address opens in a new tab that cannot reach back to this page.
export function openExternalUrl(url: string): Promise<void> {
  if (desktop) return sendCommand<null>("open_external_url", { url }).then(() => undefined);
  window.open(url, "_blank", "noopener,noreferrer");
  return Promise.resolve();
}

export const revealInFinder = plain<[string], null>("reveal_in_finder", (path) => ({ path }));
export const copyImage = plain<[string], null>("copy_image", (path) => ({ path }));
export const fileMeta = plain<[string], FileMeta>("file_meta", (path) => ({ path }));
