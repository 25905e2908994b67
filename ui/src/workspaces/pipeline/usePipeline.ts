// The pipeline screen's state: the queued images, the chain, the output settings, the selection
// of the inspector and the run with its per-image progress.
import { useCallback, useMemo, useRef, useState } from "react";
import { cancelPipeline, desktop, listConvertibleImages, onPipelineProgress, pipelineRun, probeImages } from "../../commands";
import { errorText } from "../../commands/core";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { notify } from "../../shell/toast";
import { pickFolder, pickImages } from "../shared/intake";
import { EXTENSIONS, applyProgress, done, itemOf, type Entry, type PipelineItem } from "./items";
import { OUTPUT_DEFAULTS, type PipelineOutput } from "./output";
import { newPresetId, readPresets, writePresets, type PipelinePreset } from "./presets";
import { runRequest } from "./request";
import { duplicateStep, moveStep, newStep, newStepId, optimizeOrder, resetStep, type PipelineStep, type StepType } from "./steps";

export type Selection = { kind: "step"; id: string } | { kind: "output" } | null;

export function usePipeline(t: TranslateFn) {
  const [items, setItems] = useState<PipelineItem[]>([]);
  const [steps, setSteps] = useState<PipelineStep[]>([]);
  const [output, setOutputState] = useState<PipelineOutput>(OUTPUT_DEFAULTS);
  const [selection, setSelection] = useState<Selection>(null);
  const [running, setRunning] = useState(false);
  const [cancelling, setCancelling] = useState(false);
  const [loading, setLoading] = useState(false);
  const [presets, setPresetList] = useState<PipelinePreset[]>(readPresets);
  const [activePreset, setActivePreset] = useState<string | null>(null);
  const live = useRef({ items, steps, output, running });
  live.current = { items, steps, output, running };

  const append = useCallback(
    (entries: Entry[]) => {
      const known = new Set(live.current.items.map((item) => item.path));
      const fresh = entries.filter((entry) => !known.has(entry.path) && (known.add(entry.path), true)).map(itemOf);
      if (fresh.length === 0) return;
      setItems((list) => [...list, ...fresh]);
      notify.success(t("pipeline.toast.added", { count: fresh.length }));
    },
    [t],
  );

  const addPaths = useCallback(
    async (paths: readonly string[]) => {
      if (!desktop) return void notify.info(t("pipeline.toast.desktopOnly"));
      const known = new Set(live.current.items.map((item) => item.path));
      const wanted = paths.filter((path) => !known.has(path));
      if (wanted.length === 0 || live.current.running) return;
      setLoading(true);
      try {
        append((await probeImages(wanted)).filter((probe) => !probe.error));
      } catch {
        // a failed read adds nothing
      } finally {
        setLoading(false);
      }
    },
    [append, t],
  );

  const pickFiles = useCallback(async () => {
    if (!desktop) return void notify.info(t("pipeline.toast.desktopOnly"));
    const paths = await pickImages({ title: t("compress.picker.files"), filterName: "Images", extensions: EXTENSIONS }).catch(() => []);
    await addPaths(paths);
  }, [addPaths, t]);

  const addFolder = useCallback(async () => {
    if (!desktop) return void notify.info(t("pipeline.toast.desktopOnly"));
    const dir = await pickFolder(t("compress.picker.folder")).catch(() => null);
    if (!dir || live.current.running) return;
    setLoading(true);
    try {
      const entries = await listConvertibleImages(dir);
      if (entries.length === 0) notify.info(t("pipeline.toast.emptyFolder"));
      else append(entries);
    } catch {
      // a failed listing adds nothing
    } finally {
      setLoading(false);
    }
  }, [append, t]);

  // Every change of the chain is refused while a run is going on.
  const editSteps = useCallback((change: (list: PipelineStep[]) => PipelineStep[]) => {
    if (live.current.running) return;
    setSteps((list) => change(list));
    setActivePreset(null);
  }, []);
  const chain = useMemo(
    () => ({
      add: (type: StepType) => {
        const step = newStep(type);
        editSteps((list) => [...list, step]);
        setSelection({ kind: "step", id: step.id });
      },
      update: (id: string, change: Partial<PipelineStep>) =>
        editSteps((list) => list.map((step) => (step.id === id ? { ...step, ...change } : step))),
      reset: (id: string) => editSteps((list) => list.map((step) => (step.id === id ? resetStep(step) : step))),
      duplicate: (id: string) => {
        const at = live.current.steps.findIndex((step) => step.id === id);
        if (at < 0) return;
        const copy = duplicateStep(live.current.steps[at]);
        editSteps((list) => [...list.slice(0, at + 1), copy, ...list.slice(at + 1)]);
        setSelection({ kind: "step", id: copy.id });
      },
      remove: (id: string) => {
        editSteps((list) => list.filter((step) => step.id !== id));
        setSelection((current) => (current?.kind === "step" && current.id === id ? null : current));
      },
      move: (id: string, by: -1 | 1) =>
        editSteps((list) => {
          const at = list.findIndex((step) => step.id === id);
          const to = at + by;
          if (at < 0 || to < 0 || to >= list.length) return list;
          const next = [...list];
          [next[at], next[to]] = [next[to], next[at]];
          return next;
        }),
      moveTo: (id: string, gap: number) => editSteps((list) => moveStep(list, id, gap)),
      optimize: () => editSteps((list) => optimizeOrder(list)),
    }),
    [editSteps],
  );

  const setOutput = useCallback((change: Partial<PipelineOutput>) => {
    if (live.current.running) return;
    setOutputState((current) => ({ ...current, ...change }));
    setActivePreset(null);
  }, []);

  const storePresets = useCallback((list: PipelinePreset[]) => {
    setPresetList(list);
    writePresets(list);
  }, []);
  const preset = useMemo(
    () => ({
      apply: (id: string) => {
        const chosen = presets.find((p) => p.id === id);
        if (!chosen || live.current.running) return;
        setSteps(chosen.steps.map((step) => ({ ...structuredClone(step), id: newStepId() })));
        setOutputState({ ...OUTPUT_DEFAULTS, ...chosen.output });
        setSelection(null);
        setActivePreset(id);
      },
      save: (name: string) => {
        const entry = {
          id: newPresetId(),
          name: name.trim(),
          steps: structuredClone(live.current.steps),
          output: { ...live.current.output },
        };
        storePresets([...presets, entry]);
        setActivePreset(entry.id);
        notify.success(t("pipeline.toast.presetSaved", { name: entry.name }));
      },
      remove: () => {
        if (!activePreset) return;
        storePresets(presets.filter((p) => p.id !== activePreset));
        setActivePreset(null);
        notify.success(t("pipeline.toast.presetDeleted"));
      },
    }),
    [activePreset, presets, storePresets, t],
  );

  const remove = useCallback((id: string) => {
    if (!live.current.running) setItems((list) => list.filter((item) => item.id !== id));
  }, []);
  const clear = useCallback(() => {
    if (!live.current.running) setItems([]);
  }, []);

  // Runs the given items (all of them by default) through the whole chain.
  const run = useCallback(
    async (only?: readonly string[]) => {
      const { items: list, steps: chainNow, output: settings, running: already } = live.current;
      const batch = only ? list.filter((item) => only.includes(item.id)) : list;
      if (already || batch.length === 0) return;
      const total = chainNow.filter((step) => step.enabled).length;
      const ids = batch.map((item) => item.id);
      const byId = (id: string, change: (item: PipelineItem) => PipelineItem) =>
        setItems((now) => now.map((item) => (item.id === id ? change(item) : item)));
      live.current.running = true;
      setRunning(true);
      setSelection(null);
      const inRun = new Set(ids);
      setItems((now) =>
        now.map((item) =>
          inRun.has(item.id)
            ? { ...item, status: "running", stepIndex: 0, totalSteps: total, activeStepType: "decode", stepPercent: null, error: null }
            : item,
        ),
      );
      const unlisten = onPipelineProgress((p) => {
        const id = ids[Number(p.index)];
        if (id !== undefined) byId(id, (item) => applyProgress(item, p));
      });
      try {
        const answer = await pipelineRun(
          runRequest(
            batch.map((item) => item.path),
            chainNow,
            settings,
          ),
        );
        const counts = { done: 0, failed: 0, cancelled: 0 };
        for (const entry of answer) {
          const id = ids[entry.index];
          if (id === undefined) continue;
          if (entry.cancelled) counts.cancelled += 1;
          else if (entry.outcome) counts.done += 1;
          else counts.failed += 1;
          byId(id, (item) =>
            entry.cancelled
              ? { ...item, status: "cancelled", activeStepType: null, stepPercent: null }
              : entry.outcome
                ? item.status === "done" && item.outputPath === entry.outcome.output
                  ? item
                  : done(item, entry.outcome)
                : { ...item, status: "error", activeStepType: null, stepPercent: null, error: entry.error ?? t("pipeline.failed") },
          );
        }
        if (counts.cancelled > 0)
          notify.info(counts.done > 0 ? t("batch.toast.cancelledPartial", { count: counts.done }) : t("batch.toast.cancelled"));
        else if (counts.failed > 0) notify.error(t("pipeline.toast.doneWithErrors", { done: counts.done, failed: counts.failed }));
        else notify.success(t("pipeline.toast.done", { count: counts.done }));
      } catch (error) {
        const text = errorText(error);
        notify.error(text);
        setItems((now) =>
          now.map((item) => (inRun.has(item.id) && item.status === "running" ? { ...item, status: "error", error: text } : item)),
        );
      } finally {
        unlisten();
        live.current.running = false;
        setRunning(false);
        setCancelling(false);
      }
    },
    [t],
  );

  const cancel = useCallback(() => {
    if (!live.current.running) return;
    setCancelling(true);
    void cancelPipeline().catch(() => undefined);
  }, []);

  return {
    items,
    steps,
    output,
    selection,
    running,
    cancelling,
    loading,
    presets,
    activePreset,
    preset,
    setSelection,
    addPaths,
    pickFiles,
    addFolder,
    chain,
    setOutput,
    remove,
    clear,
    run,
    cancel,
  };
}

export type PipelineModel = ReturnType<typeof usePipeline>;
