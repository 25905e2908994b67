// The update state machine: a silent check after start, checks on demand, download with
// progress, install and restart.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { checkUpdate, desktop, downloadUpdate, installUpdate, onCheckUpdates, restartApp } from "../commands";
import { updateErrorText } from "./releaseNotes";

export const UPDATE_SILENT_CHECK_DELAY_MS = 4000;
export const UPDATE_CHECK_TIMEOUT_MS = 20000;
export const UPDATE_PROGRESS_THROTTLE_MS = 60;

export type UpdateStatus = "idle" | "checking" | "available" | "upToDate" | "downloading" | "ready" | "installing" | "error";
export type UpdatePhase = "check" | "download" | "install";

export interface UpdateDetails {
  currentVersion: string;
  version: string;
  date: string | null;
  rawBody: string | null;
}

interface State {
  status: UpdateStatus;
  updateInfo: UpdateDetails | null;
  downloadedBytes: number;
  totalBytes: number | null;
  percent: number;
  error: string | null;
  errorPhase: UpdatePhase | null;
}

export interface Updates extends State {
  dialogOpen: boolean;
  hasAvailableUpdate: boolean;
  setDialogOpen: (open: boolean) => void;
  openUpdateDialog: (options?: { checkIfIdle?: boolean }) => void;
  checkForUpdates: (options?: { silent?: boolean }) => Promise<void>;
  downloadUpdate: () => Promise<void>;
  installAndRestart: () => Promise<void>;
  retry: () => void;
}

const UpdateContext = createContext<Updates | null>(null);

export function useUpdates(): Updates {
  const value = useContext(UpdateContext);
  if (!value) throw new Error("useUpdates must be used inside <UpdateProvider>");
  return value;
}

const INITIAL: State = {
  status: "idle",
  updateInfo: null,
  downloadedBytes: 0,
  totalBytes: null,
  percent: 0,
  error: null,
  errorPhase: null,
};

export const hasAvailableUpdate = (s: Pick<State, "status" | "updateInfo" | "errorPhase">): boolean =>
  s.updateInfo !== null &&
  (["available", "downloading", "ready", "installing"].includes(s.status) ||
    (s.status === "error" && (s.errorPhase === "download" || s.errorPhase === "install")));

// Percent of a download under way: never 100 before it has finished.
export const downloadPercent = (downloaded: number, total: number | null): number =>
  total && total > 0 ? Math.min(99.9, (downloaded / total) * 100) : 0;

// The percent as a whole number for the views: rounding 99.9 would read 100 before the update
// is there, so a download under way shows at most 99.
export const shownPercent = (percent: number): number => (percent >= 100 ? 100 : Math.min(99, Math.round(percent)));

export function UpdateProvider({ children }: { children: ReactNode }) {
  const [state, setState] = useState<State>(INITIAL);
  const [dialogOpen, setDialogOpen] = useState(false);
  const stateRef = useRef(state);
  stateRef.current = state;
  const update = useCallback((patch: Partial<State>) => {
    stateRef.current = { ...stateRef.current, ...patch };
    setState(stateRef.current);
  }, []);

  const checkForUpdates = useCallback(
    async ({ silent = false } = {}) => {
      if (!desktop) return;
      if (["checking", "downloading", "ready", "installing"].includes(stateRef.current.status)) return;
      update({ status: "checking", error: null, errorPhase: null });
      try {
        const found = await checkUpdate(UPDATE_CHECK_TIMEOUT_MS);
        if (found) {
          update({
            status: "available",
            updateInfo: {
              currentVersion: found.currentVersion,
              version: found.version,
              date: found.date ?? null,
              rawBody: found.body ?? null,
            },
            downloadedBytes: 0,
            totalBytes: null,
            percent: 0,
          });
        } else {
          update({ status: silent ? "idle" : "upToDate", updateInfo: null });
        }
      } catch (error) {
        if (silent) {
          console.error("silent update check failed", error);
          update({ status: "idle" });
        } else {
          update({ status: "error", error: updateErrorText(error), errorPhase: "check" });
        }
      }
    },
    [update],
  );

  const download = useCallback(async () => {
    const { updateInfo, status } = stateRef.current;
    if (!updateInfo || ["downloading", "ready", "installing"].includes(status)) return;
    update({ status: "downloading", error: null, errorPhase: null, downloadedBytes: 0, totalBytes: null, percent: 0 });
    let downloaded = 0;
    let total: number | null = null;
    let shownAt = -Infinity;
    const show = (force: boolean) => {
      const now = performance.now();
      if (!force && now - shownAt < UPDATE_PROGRESS_THROTTLE_MS) return;
      shownAt = now;
      update({ downloadedBytes: downloaded, totalBytes: total, percent: downloadPercent(downloaded, total) });
    };
    try {
      await downloadUpdate((event) => {
        if (event.event === "started") {
          downloaded = 0;
          total = typeof event.contentLength === "number" && event.contentLength > 0 ? event.contentLength : null;
          show(true);
        } else if (event.event === "progress") {
          downloaded += event.chunkLength;
          show(false);
        } else if (total !== null && downloaded < total) {
          downloaded = total;
        }
      });
      update({ status: "ready", downloadedBytes: downloaded, totalBytes: total, percent: 100 });
    } catch (error) {
      update({ status: "error", error: updateErrorText(error), errorPhase: "download" });
    }
  }, [update]);

  const installAndRestart = useCallback(async () => {
    if (!stateRef.current.updateInfo || stateRef.current.status === "installing") return;
    update({ status: "installing", error: null, errorPhase: null });
    try {
      await installUpdate();
      await restartApp();
    } catch (error) {
      update({ status: "error", error: updateErrorText(error), errorPhase: "install" });
    }
  }, [update]);

  const retry = useCallback(() => {
    const { errorPhase, updateInfo } = stateRef.current;
    if (errorPhase === "download" && updateInfo) void download();
    else if (errorPhase === "install" && updateInfo) void installAndRestart();
    else void checkForUpdates();
  }, [download, installAndRestart, checkForUpdates]);

  const openUpdateDialog = useCallback(
    ({ checkIfIdle = false } = {}) => {
      setDialogOpen(true);
      const { status, errorPhase } = stateRef.current;
      if (checkIfIdle && (status === "idle" || status === "upToDate" || (status === "error" && errorPhase === "check"))) {
        void checkForUpdates();
      }
    },
    [checkForUpdates],
  );

  // The menu's "Check for Updates…".
  useEffect(() => onCheckUpdates(() => openUpdateDialog({ checkIfIdle: true })), [openUpdateDialog]);

  useEffect(() => {
    if (!desktop) return;
    const timer = setTimeout(() => void checkForUpdates({ silent: true }), UPDATE_SILENT_CHECK_DELAY_MS);
    return () => clearTimeout(timer);
  }, [checkForUpdates]);

  const value = useMemo<Updates>(
    () => ({
      ...state,
      dialogOpen,
      hasAvailableUpdate: hasAvailableUpdate(state),
      setDialogOpen: (open) => {
        if (!open && stateRef.current.status === "installing") return;
        setDialogOpen(open);
      },
      openUpdateDialog,
      checkForUpdates,
      downloadUpdate: download,
      installAndRestart,
      retry,
    }),
    [state, dialogOpen, openUpdateDialog, checkForUpdates, download, installAndRestart, retry],
  );

  return <UpdateContext.Provider value={value}>{children}</UpdateContext.Provider>;
}
