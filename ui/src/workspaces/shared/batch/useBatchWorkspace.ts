// A batch workspace's list, parameters, output settings and run, with every rule of intake,
// throwing results away and the run protocol; the tool gives what differs (see `BatchTool`).
import { useCallback, useMemo, useRef, useState } from "react";
import { desktop, errorText, listImages } from "../../../commands";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { sanitizeSuffix } from "../../../lib/paths";
import { notify } from "../../../shell/toast";
import { announceAdded, readEach, readPaths, ADDED_TOAST_MS } from "../addItems";
import { closingToast, runBatch } from "../batchRun";
import { loadBrowserFile, pickBrowserFiles } from "../browserFiles";
import { pickFolder, pickImages } from "../intake";
import { defaultCandidates, mergeItems, throwAwayResults, updateItems, type AnyItem } from "../items";
import { outputProblem, type OutputSettings, type SaveMode } from "../naming";
import type { BatchTool } from "./tool";

const changes = <P extends object>(current: P, change: Partial<P>): (keyof P)[] =>
  (Object.keys(change) as (keyof P)[]).filter((key) => !Object.is(current[key], change[key]));

/**
 * The state and actions of one batch workspace. Every change is refused while a run is going
 * on; intake is refused while files are being read. The returned model is what the shared
 * layouts and `BatchScreen` take, and what the tool's inspector reads and sets.
 */
export function useBatchWorkspace<I extends AnyItem, O, R, P extends object>(tool: BatchTool<I, O, R, P>, t: TranslateFn) {
  const { texts } = tool;
  const [items, setItems] = useState<I[]>([]);
  const [params, setParamsState] = useState<P>(tool.defaults);
  const [output, setOutput] = useState<OutputSettings>({ ...tool.defaultOutput, outputDir: null });
  const [running, setRunning] = useState(false);
  const [cancelling, setCancelling] = useState(false);
  const [loading, setLoading] = useState(false);
  // Read synchronously by handlers that may fire before the next render.
  const live = useRef({ items, params, output, running, loading });
  live.current = { items, params, output, running, loading };
  const busy = running || loading;
  const throwAway = useCallback((list: readonly I[], keepOutputPath: boolean) =>
    throwAwayResults(list, keepOutputPath, tool.cleared), [tool]);

  const append = useCallback((incoming: I[]) => {
    const { items: next, appended } = mergeItems(live.current.items, incoming);
    live.current.items = next;
    setItems(next);
    announceAdded(incoming.length, appended, (count) => t(texts.added, { count }));
  }, [t, texts]);

  // Files read one after another while the header shows it; unreadable ones only toast.
  const addRead = useCallback(async (count: number, read: () => Promise<I[]>) => {
    if (live.current.running || count === 0) return;
    setLoading(true);
    try {
      append(await read());
    } finally {
      setLoading(false);
    }
  }, [append]);

  const addPaths = useCallback((paths: string[]) => addRead(paths.length, async () => tool.readPaths
    ? tool.readPaths(paths, t)
    : (await readPaths(paths, { openError: t("toast.openError"), readError: t("toast.readError") })).map((image) => tool.itemOf(image, t))),
  [addRead, t, tool]);

  // The browser preview's own files: listed, never run.
  const addBrowserFiles = useCallback((files: File[]) => addRead(files.length, async () =>
    (await readEach(files, (file) => loadBrowserFile(file, t("toast.readError")), (file) => file.name, t("toast.openError")))
      .map((image) => tool.itemOf(image, t))),
  [addRead, t, tool]);

  const openFailed = useCallback((error: unknown) => notify.error(t("toast.openFailed"), { description: errorText(error) }), [t]);

  const pickFiles = useCallback(async () => {
    if (live.current.running || live.current.loading) return;
    if (!desktop) {
      await addBrowserFiles(await pickBrowserFiles(tool.browserAccept));
      return;
    }
    try {
      const paths = await pickImages({ title: t("dialog.openTitle"), filterName: t("dialog.imageFilter"), extensions: tool.extensions });
      await addPaths(paths);
    } catch (error) {
      openFailed(error);
    }
  }, [addPaths, addBrowserFiles, openFailed, t, tool]);

  const addFolder = useCallback(async () => {
    if (live.current.running || live.current.loading) return;
    if (!desktop) {
      notify.error(t(texts.desktopOnly));
      return;
    }
    try {
      const dir = await pickFolder(t("dialog.folderTitle"));
      if (!dir) return;
      setLoading(true);
      const entries = await (tool.listFolder ?? listImages)(dir);
      if (entries.length === 0) {
        notify.info(t(texts.emptyFolder), { duration: ADDED_TOAST_MS });
        return;
      }
      append(entries.map((entry) => tool.itemOf(entry, t)));
    } catch (error) {
      openFailed(error);
    } finally {
      setLoading(false);
    }
  }, [append, openFailed, t, texts, tool]);

  // Every change below is refused while a run is going on.
  const guarded = <A extends unknown[]>(change: (...args: A) => void) => (...args: A) => {
    if (!live.current.running) change(...args);
  };

  // A change of parameters throws results away; the remembered output paths stay unless a
  // parameter the names depend on changed. Setting what is already set does nothing.
  const setParams = useMemo(() => guarded((change: Partial<P>) => {
    const changed = changes(live.current.params, change);
    if (changed.length === 0) return;
    live.current.params = { ...live.current.params, ...change };
    setParamsState(live.current.params);
    const renames = changed.some((key) => tool.namedBy?.includes(key));
    setItems((list) => throwAway(list, !renames));
  }), [throwAway, tool]);

  const changeOutput = useMemo(() => guarded((change: Partial<OutputSettings>) => {
    setOutput((current) => ({ ...current, ...change }));
    // New names: the next run writes new files.
    setItems((list) => throwAway(list, false));
  }), [throwAway]);

  // Choosing a folder of one's own turns the suffix off.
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

  // The tool's defaults again; the chosen output folder stays.
  const reset = useMemo(() => guarded(() => {
    live.current.params = tool.defaults;
    setParamsState(tool.defaults);
    setOutput((current) => ({ ...tool.defaultOutput, outputDir: current.outputDir }));
    setItems((list) => throwAway(list, false));
    notify.success(t("toast.reset"), { description: t(texts.label), duration: ADDED_TOAST_MS });
  }), [t, texts, throwAway, tool]);

  const remove = useMemo(() => guarded((id: string) => setItems((list) => list.filter((item) => item.id !== id))), []);
  const clear = useMemo(() => guarded(() => setItems([])), []);

  const run = useCallback(async () => {
    const { items: list, output: settings, params: current, running: already } = live.current;
    if (already || !desktop) return;
    const candidates = (tool.candidates ?? defaultCandidates)(list);
    if (candidates.length === 0) return;
    const problem = (tool.problem ?? outputProblem)(settings, current);
    if (problem) {
      notify.error(t(problem === "noFolder" ? texts.noFolder : texts.suffixRequired));
      return;
    }
    const { run: toRun, aside } = tool.prepare ? tool.prepare(candidates, current, t) : { run: candidates, aside: [] };
    if (aside.length > 0) {
      const byId = new Map(aside.map((item) => [item.id, item]));
      setItems((now) => updateItems(now, new Set(byId.keys()), (item) => byId.get(item.id)!));
    }
    if (toRun.length === 0) {
      if (aside.length > 0 && texts.allAside) notify.info(t(texts.allAside, { count: aside.length }));
      return;
    }
    live.current.running = true;
    setRunning(true);
    const requests = toRun.map((item) => tool.request(item, current, settings));
    const ids = toRun.map((item) => item.id);
    const idOfPath = new Map(toRun.map((item) => [item.path, item.id]));
    const started = tool.started ?? ((item: I) => ({ ...item, status: "running", error: null }) as I);
    setItems((now) => updateItems(now, new Set(ids), started));
    try {
      const counts = await runBatch({
        requests,
        keys: tool.matchBy === "input" ? toRun.map((item) => item.path) : toRun.map((_, index) => String(index)),
        keyOfReport: (report) => (tool.matchBy === "input" ? report.input : String(report.index)),
        subscribe: tool.subscribe,
        send: tool.send,
        onResult: (key, result) => {
          const id = tool.matchBy === "input" ? idOfPath.get(key) : ids[Number(key)];
          if (id === undefined) return;
          setItems((now) => updateItems(now, new Set([id]), (item) => tool.applyResult(item, result, t)));
        },
      });
      const toast = tool.closing ? tool.closing(counts, aside.length) : closingToast(counts, texts.toastFailed, texts.toastDone);
      notify[toast.kind](t(toast.key, { count: toast.count, ...toast.values }));
    } finally {
      live.current.running = false;
      setRunning(false);
      setCancelling(false);
    }
  }, [t, texts, tool]);

  const cancel = useCallback(() => {
    if (!live.current.running) return;
    setCancelling(true);
    void tool.cancel().catch((error) => console.error(`${tool.cancelCommand} failed`, error));
  }, [tool]);

  return {
    items, params, output, running, cancelling, loading, busy,
    addPaths, addBrowserFiles, pickFiles, addFolder, setParams, setSaveMode, setSuffix, setSuffixEnabled, chooseOutputDir,
    reset, remove, clear, run, cancel,
  };
}

/** What `useBatchWorkspace` answers, for inspectors and layouts that take the whole model. */
export type BatchModel<I extends AnyItem, P extends object> = ReturnType<typeof useBatchWorkspace<I, unknown, unknown, P>>;
