// Typed access to the desktop shell's bridge. The shell injects `window.__VELMORA__` into pages
// of the application's own scheme only (see apps/velmora/gtk/bridge.js); outside the desktop
// application (a plain browser) it is absent and `desktop` is false.

export type Unlisten = () => void;

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  multiple?: boolean;
  directory?: boolean;
  defaultPath?: string;
  filters?: FileFilter[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: FileFilter[];
}

export interface UpdateInfo {
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
}

export type DownloadEvent =
  { event: "started"; contentLength: number | null } | { event: "progress"; chunkLength: number } | { event: "finished" };

export interface VelmoraBridge {
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  shell<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<Unlisten>;
  convertFileSrc(path: string): string;
  window: {
    minimize(): Promise<null>;
    close(): Promise<null>;
    toggleMaximize(): Promise<null>;
    startDragging(): Promise<null>;
    isMaximized(): Promise<boolean>;
  };
  dialog: {
    open(options?: OpenDialogOptions): Promise<string | string[] | null>;
    save(options?: SaveDialogOptions): Promise<string | null>;
    message(message: string, options?: { title?: string; kind?: "info" | "warning" | "error" }): Promise<null>;
  };
  process: { exit(code?: number): Promise<never>; restart(): Promise<never> };
  updater: {
    check(options?: { timeoutMs?: number }): Promise<UpdateInfo | null>;
    download(onEvent?: (event: DownloadEvent) => void): Promise<null>;
    install(): Promise<null>;
    downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<null>;
  };
}

declare global {
  interface Window {
    __VELMORA__?: VelmoraBridge;
  }
}

export const bridge: VelmoraBridge | undefined = typeof window === "undefined" ? undefined : window.__VELMORA__;
