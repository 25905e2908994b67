// A batch workspace's list, parameters, output settings and run, with every rule of intake,
// throwing results away and the run protocol; the tool gives what differs (see `BatchTool`).
import { useCallback, useMemo, useRef, useState, type MutableRefObject } from "react";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { sanitizeSuffix } from "../../../lib/paths";
import { notify } from "../../../shell/toast";
import { ADDED_TOAST_MS } from "../addItems";
import { pickFolder } from "../intake";
import { throwAwayResults, type AnyItem } from "../items";
import type { OutputSettings, SaveMode } from "../naming";
import { useBatchIntake } from "./batchIntake";
import { runCandidates, useBatchRun } from "./batchRunner";
import type { BatchTool } from "./tool";

// The state as the latest handler must see it, before the next render has happened.
export type Live<I extends AnyItem, P extends object> = MutableRefObject<{
  items: I[];
  params: P;
  output: OutputSettings;
  running: boolean;
  loading: boolean;
}>;

const changes = <P extends object>(current: P, change: Partial<P>): (keyof P)[] =>
  (Object.keys(change) as (keyof P)[]).filter((key) => !Object.is(current[key], change[key]));

/** Whether changing these parameters throws the finished results away. */
export const discardsResults = <P extends object>(changed: readonly (keyof P)[], keptBy: readonly (keyof P)[] = []) =>
  changed.some((key) => !keptBy.includes(key));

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
  const live = useRef({ items, params, output, running, loading });
  live.current = { items, params, output, running, loading };
  const busy = running || loading;
  const throwAway = useCallback(
    (list: readonly I[], keepOutputPath: boolean) => throwAwayResults(list, keepOutputPath, tool.cleared, tool.keepsOnChange),
    [tool],
  );
  const intake = useBatchIntake(tool, t, live, setItems, setLoading);
  const { openFailed } = intake;
  const { run: runWithOutcomes, cancel } = useBatchRun(tool, t, live, setItems, setRunning, setCancelling);
  const run = useCallback(async () => {
    await runWithOutcomes();
  }, [runWithOutcomes]);
  // What the next press sends, so a run button counts what will run.
  const toRun = useMemo(() => runCandidates(tool, items, params), [items, params, tool]);

  // Every change below is refused while a run is going on.
  const guarded =
    <A extends unknown[]>(change: (...args: A) => void) =>
    (...args: A) => {
      if (!live.current.running) change(...args);
    };

  // A change of parameters throws results away; the remembered output paths stay unless a
  // parameter the names depend on changed. Setting what is already set does nothing.
  const setParams = useMemo(
    () =>
      guarded((change: Partial<P>) => {
        const changed = changes(live.current.params, change);
        if (changed.length === 0) return;
        live.current.params = { ...live.current.params, ...change };
        setParamsState(live.current.params);
        if (!discardsResults(changed, tool.keptBy)) return;
        const renames = changed.some((key) => tool.namedBy?.includes(key));
        setItems((list) => throwAway(list, !renames));
      }),
    [throwAway, tool],
  );

  const changeOutput = useMemo(
    () =>
      guarded((change: Partial<OutputSettings>) => {
        setOutput((current) => ({ ...current, ...change }));
        if (tool.outputKeepsResults) return;
        // New names: the next run writes new files.
        setItems((list) => throwAway(list, false));
      }),
    [throwAway, tool],
  );

  // Choosing a folder of one's own turns the suffix off.
  const setSaveMode = useCallback(
    (mode: SaveMode) => {
      if (mode === live.current.output.saveMode) return;
      changeOutput(mode === "custom" ? { saveMode: mode, suffixEnabled: false } : { saveMode: mode });
    },
    [changeOutput],
  );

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

  // The tool's defaults again; the chosen output folder stays unless the tool says otherwise.
  const reset = useMemo(
    () =>
      guarded(() => {
        live.current.params = tool.defaults;
        setParamsState(tool.defaults);
        setOutput((current) => ({
          ...tool.defaultOutput,
          ...(tool.resetKeepsSaveMode && { saveMode: current.saveMode }),
          outputDir: tool.resetClearsFolder ? null : current.outputDir,
        }));
        setItems((list) => throwAway(tool.resetItems ? tool.resetItems(list) : list, false));
        if (tool.resetSilently) return;
        const description = texts.mode ? `${t(texts.label)} · ${t(texts.mode)}` : t(texts.label);
        notify.success(t("toast.reset"), { description, duration: ADDED_TOAST_MS });
      }),
    [t, texts, throwAway, tool],
  );

  // A tool's own change of some items (rotate's per-card orientation), refused while running.
  const edit = useMemo(() => guarded((change: (items: readonly I[]) => I[]) => setItems((list) => change(list))), []);

  // Answers that arrive on their own (a tool's background reads), taken even while a run is going on.
  const update = useCallback(
    (change: (items: readonly I[]) => I[]) =>
      setItems((list) => {
        const next = change(list);
        live.current.items = next;
        return next;
      }),
    [],
  );

  const remove = useMemo(() => guarded((id: string) => setItems((list) => list.filter((item) => item.id !== id))), []);
  const clear = useMemo(() => guarded(() => setItems([])), []);

  return {
    items,
    params,
    output,
    running,
    cancelling,
    loading,
    busy,
    addPaths: intake.addPaths,
    addBrowserFiles: intake.addBrowserFiles,
    pickFiles: intake.pickFiles,
    addFolder: intake.addFolder,
    setParams,
    setSaveMode,
    setSuffix,
    setSuffixEnabled,
    chooseOutputDir,
    reset,
    edit,
    update,
    remove,
    clear,
    run,
    cancel,
    toRun,
    runWithOutcomes, // the run, answering the outcomes it got (none when nothing was sent)
  };
}

/** What `useBatchWorkspace` answers, for inspectors and layouts that take the whole model. */
export type BatchModel<I extends AnyItem, P extends object> = ReturnType<typeof useBatchWorkspace<I, unknown, unknown, P>>;
