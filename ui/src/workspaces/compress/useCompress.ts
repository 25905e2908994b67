// The compress screen's list, parameters and run, with every rule of intake and naming.
import { useCallback, useMemo, useRef, useState } from "react";
import { cancelCompress, compressImages, desktop, errorText, listImages, onCompressProgress } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { sanitizeSuffix } from "../../lib/paths";
import { notify } from "../../shell/toast";
import { announceAdded, readEach, readPaths, ADDED_TOAST_MS } from "../shared/addItems";
import { closingToast, runBatch } from "../shared/batchRun";
import { pickFolder, pickImages, type LoadedImage } from "../shared/intake";
import { loadBrowserFile, pickBrowserFiles } from "../shared/browserFiles";
import { mergeItems, throwAwayResults, updateItems } from "../shared/items";
import { outputProblem, type OutputSettings, type SaveMode } from "../shared/naming";
import {
  COMPRESS_EXTENSIONS, DEFAULT_OUTPUT, DEFAULT_QUALITY, applyResult, compressItemOf, itemsToRun, requestFor,
  type CompressItem,
} from "./state";

const BROWSER_ACCEPT = "image/jpeg,image/png,image/webp,image/gif";

export function useCompress(t: TranslateFn) {
  const [items, setItems] = useState<CompressItem[]>([]);
  const [quality, setQualityState] = useState(DEFAULT_QUALITY);
  const [output, setOutput] = useState<OutputSettings>({ ...DEFAULT_OUTPUT, outputDir: null });
  const [running, setRunning] = useState(false);
  const [cancelling, setCancelling] = useState(false);
  const [loading, setLoading] = useState(false);
  // Read synchronously by handlers that may fire before the next render.
  const live = useRef({ items, quality, output, running, loading });
  live.current = { items, quality, output, running, loading };
  const busy = running || loading;

  const append = useCallback((incoming: CompressItem[]) => {
    const { items: next, appended } = mergeItems(live.current.items, incoming);
    live.current.items = next;
    setItems(next);
    announceAdded(incoming.length, appended, (count) => t("compress.toast.added", { count }));
  }, [t]);

  // Files read one after another while the header shows it; unreadable ones only toast.
  const addRead = useCallback(async (count: number, read: () => Promise<LoadedImage[]>) => {
    if (live.current.running || count === 0) return;
    setLoading(true);
    try {
      append((await read()).map((image) => compressItemOf(image, t("compress.error.unsupported"))));
    } finally {
      setLoading(false);
    }
  }, [append, t]);

  const addPaths = useCallback((paths: string[]) => addRead(paths.length, () =>
    readPaths(paths, { openError: t("toast.openError"), readError: t("toast.readError") })), [addRead, t]);

  // The browser preview's own files: listed, never run.
  const addBrowserFiles = useCallback((files: File[]) => addRead(files.length, () =>
    readEach(files, (file) => loadBrowserFile(file, t("toast.readError")), (file) => file.name, t("toast.openError"))),
  [addRead, t]);

  const openFailed = useCallback((error: unknown) => notify.error(t("toast.openFailed"), { description: errorText(error) }), [t]);

  const pickFiles = useCallback(async () => {
    if (live.current.running || live.current.loading) return;
    if (!desktop) {
      await addBrowserFiles(await pickBrowserFiles(BROWSER_ACCEPT));
      return;
    }
    try {
      const paths = await pickImages({ title: t("dialog.openTitle"), filterName: t("dialog.imageFilter"), extensions: COMPRESS_EXTENSIONS });
      await addPaths(paths);
    } catch (error) {
      openFailed(error);
    }
  }, [addPaths, addBrowserFiles, openFailed, t]);

  const addFolder = useCallback(async () => {
    if (live.current.running || live.current.loading) return;
    if (!desktop) {
      notify.error(t("compress.error.desktop"));
      return;
    }
    try {
      const dir = await pickFolder(t("dialog.folderTitle"));
      if (!dir) return;
      setLoading(true);
      const entries = await listImages(dir);
      if (entries.length === 0) {
        notify.info(t("compress.toast.emptyFolder"), { duration: ADDED_TOAST_MS });
        return;
      }
      append(entries.map((entry) => compressItemOf(entry, t("compress.error.unsupported"))));
    } catch (error) {
      openFailed(error);
    } finally {
      setLoading(false);
    }
  }, [append, openFailed, t]);

  // Every change below is refused while a run is going on.
  const guarded = <A extends unknown[]>(change: (...args: A) => void) => (...args: A) => {
    if (!live.current.running) change(...args);
  };

  const setQuality = useMemo(() => guarded((next: number) => {
    if (next === live.current.quality) return;
    setQualityState(next);
    // Same names: the next run rewrites the same files.
    setItems((list) => throwAwayResults(list, true));
  }), []);

  const changeOutput = useMemo(() => guarded((change: Partial<OutputSettings>) => {
    setOutput((current) => ({ ...current, ...change }));
    // New names: the next run writes new files.
    setItems((list) => throwAwayResults(list, false));
  }), []);

  const setSaveMode = useCallback((mode: SaveMode) => {
    if (mode === live.current.output.saveMode) return;
    changeOutput(mode === "custom" ? { saveMode: mode, suffixEnabled: false } : { saveMode: mode });
  }, [changeOutput]);

  const setSuffix = useCallback((text: string) => changeOutput({ suffix: sanitizeSuffix(text) }), [changeOutput]);
  const setSuffixEnabled = useCallback((on: boolean) => changeOutput({ suffixEnabled: on }), [changeOutput]);

  const chooseOutputDir = useCallback(async () => {
    if (live.current.running) return;
    try {
      const dir = await pickFolder(t("dialog.outputTitle"));
      if (dir) changeOutput({ outputDir: dir });
    } catch (error) {
      openFailed(error);
    }
  }, [changeOutput, openFailed, t]);

  const reset = useMemo(() => guarded(() => {
    setQualityState(DEFAULT_QUALITY);
    setOutput((current) => ({ ...DEFAULT_OUTPUT, outputDir: current.outputDir }));
    setItems((list) => throwAwayResults(list, false));
    notify.success(t("toast.reset"), { description: t("tool.compress.label"), duration: ADDED_TOAST_MS });
  }), [t]);

  const remove = useMemo(() => guarded((id: string) => setItems((list) => list.filter((item) => item.id !== id))), []);
  const clear = useMemo(() => guarded(() => setItems([])), []);

  const run = useCallback(async () => {
    const { items: list, output: settings, quality: q, running: already } = live.current;
    if (already || !desktop) return;
    const toRun = itemsToRun(list);
    if (toRun.length === 0) return;
    const problem = outputProblem(settings);
    if (problem) {
      notify.error(t(problem === "noFolder" ? "compress.panel.noFolder" : "compress.panel.suffixHint"));
      return;
    }
    live.current.running = true;
    setRunning(true);
    const requests = toRun.map((item) => requestFor(item, settings, q));
    const idOfPath = new Map(toRun.map((item) => [item.path, item.id]));
    setItems((current) => updateItems(current, new Set(idOfPath.values()), (item) => ({ ...item, status: "running", error: null })));
    const failedText = t("compress.error.failed");
    try {
      const counts = await runBatch({
        requests,
        keys: toRun.map((item) => item.path),
        keyOfReport: (report) => report.input,
        subscribe: onCompressProgress,
        send: compressImages,
        onResult: (path, result) => {
          const id = idOfPath.get(path)!;
          setItems((current) => updateItems(current, new Set([id]), (item) => applyResult(item, result, failedText)));
        },
      });
      const toast = closingToast(counts, "compress.toast.failed", "compress.toast.done");
      notify[toast.kind](t(toast.key, { count: toast.count }));
    } finally {
      live.current.running = false;
      setRunning(false);
      setCancelling(false);
    }
  }, [t]);

  const cancel = useCallback(() => {
    if (!live.current.running) return;
    setCancelling(true);
    void cancelCompress().catch((error) => console.error("cancel_compress failed", error));
  }, []);

  return {
    items, quality, output, running, cancelling, loading, busy,
    addPaths, addBrowserFiles, pickFiles, addFolder, setQuality, setSaveMode, setSuffix, setSuffixEnabled, chooseOutputDir, reset,
    remove, clear, run, cancel,
  };
}

export type CompressModel = ReturnType<typeof useCompress>;
