// The back end's work for the GIF editor: rendered previews (newest answer only), the export with
// its remembered path, and the frame split. One job at a time on the back end; any of them
// cancels through `cancel_gif`.
import { useCallback, useEffect, useRef, useState } from "react";
import {
  assetUrl,
  cancelGif,
  copyImage,
  desktop,
  errorText,
  gifClearPreview,
  gifExport,
  gifPreview,
  gifSplitFrames,
  revealInFinder,
} from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { baseName } from "../../lib/paths";
import { formatBytes } from "../../lib/format";
import { notify } from "../../shell/toast";
import { outputProblem, type OutputSettings, type SaveMode } from "../shared/naming";
import { useLatestRequest } from "../shared/useLatestRequest";
import { EDIT_SUFFIX, exportPathOf, splitPrefix, splitSubfolder, type SplitFormat } from "./naming";
import { IDLE, renderKey, renderedPreview, type PreviewState } from "./preview";
import type { GifEditor } from "./useGifEditor";

export type { PreviewState, RenderResult } from "./preview";

export interface SplitSettings {
  format: SplitFormat;
  quality: number;
  saveMode: "subfolder" | "custom";
  folder: string | null;
}

export interface SplitResult {
  frameCount: number;
  totalBytes: number;
  firstFile: string;
  outputDir: string;
}

const AUTO_PREVIEW_MS = 400;
const AUTO_EDIT_MS = 650;
const AUTO_MAX_BYTES = 26_214_400;
const AUTO_MAX_FRAMES = 400;
const isCancel = (text: string) => text.includes("cancelled");

export function useGifJobs(editor: GifEditor, t: TranslateFn) {
  const { clips, params, doc, busy, setBusy, tool, stageMode, dragging, edited } = editor;
  const [preview, setPreview] = useState<PreviewState>(IDLE);
  const [output, setOutput] = useState<OutputSettings>({
    saveMode: "original",
    outputDir: null,
    suffixEnabled: false,
    suffix: EDIT_SUFFIX,
  });
  const [exportedPath, setExportedPath] = useState<string | null>(null);
  const [exporting, setExporting] = useState(false);
  const [splitting, setSplitting] = useState(false);
  const [split, setSplit] = useState<SplitSettings>({ format: "png", quality: 90, saveMode: "subfolder", folder: null });
  const [splitResult, setSplitResult] = useState<SplitResult | null>(null);
  const latest = useLatestRequest();
  const requested = useRef<string | null>(null);

  const inputs = () => ({ input: clips[0]?.path ?? "", ...(clips.length > 1 ? { inputs: clips.map((c) => c.path) } : {}) });
  const present = editor.history.present;
  const key = renderKey(present);
  // The clips and parameters as they are now, read when a render's answer arrives.
  const currentKey = useRef(key);
  currentKey.current = key;

  // A document change throws the export and split results away and marks a preview stale.
  // Once the document moves away from the last request, coming back to it (an undo) renders again.
  useEffect(() => {
    setPreview((p) => (p.done && !p.stale ? { ...p, stale: true } : p));
    setExportedPath(null);
    if (requested.current !== key) requested.current = null;
  }, [key]);
  useEffect(() => {
    const onReset = () => {
      setExportedPath(null);
      setSplitResult(null);
      setPreview((p) => (p.done ? { ...p, stale: true } : p));
    };
    editor.resetHooks.current.push(onReset);
    return () => {
      editor.resetHooks.current = editor.resetHooks.current.filter((h) => h !== onReset);
    };
  }, [editor.resetHooks]);
  // A new document starts with no preview at all.
  const firstClip = clips[0]?.id;
  useEffect(() => {
    latest.drop();
    requested.current = null;
    setPreview(IDLE);
    setSplitResult(null);
  }, [firstClip, latest]);
  useEffect(() => () => void gifClearPreview(), []);

  const canRender = desktop && !!doc && doc.path !== "" && !busy;
  const render = useCallback(async () => {
    if (!canRender) return;
    const gen = latest.begin();
    const madeFor = key;
    requested.current = madeFor;
    setPreview((p) => ({ ...p, status: "running", error: null }));
    try {
      const result = await gifPreview({ ...inputs(), params });
      if (!latest.isLatest(gen)) return;
      setPreview(renderedPreview(`${assetUrl(result.output)}?v=${gen}`, result, madeFor, currentKey.current));
    } catch (error) {
      if (!latest.isLatest(gen)) return;
      const text = errorText(error);
      // A render cut short by another job is tried again once the screen is free.
      if (isCancel(text)) requested.current = null;
      setPreview((p) => (isCancel(text) ? { ...p, status: p.done ? "done" : "idle" } : { ...p, status: "error", error: text }));
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [canRender, key, params]);

  // Automatic renders after a quiet spell, never while a tool works on a copy or a drag goes on.
  useEffect(() => {
    if (!canRender || dragging || tool === "crop" || tool === "trim" || tool === "split" || requested.current === key) return;
    const fresh = preview.status === "done" && !preview.stale;
    if (fresh || preview.status === "running") return;
    const small = (doc?.sizeBytes ?? 0) <= AUTO_MAX_BYTES && (doc?.frameCount ?? 0) <= AUTO_MAX_FRAMES;
    const wait = stageMode === "preview" ? AUTO_PREVIEW_MS : small && edited ? AUTO_EDIT_MS : null;
    if (wait === null) return;
    const timer = window.setTimeout(() => void render(), wait);
    return () => window.clearTimeout(timer);
  }, [canRender, doc, dragging, edited, key, preview, render, stageMode, tool]);

  const cancel = useCallback(() => {
    latest.drop();
    setPreview((p) => (p.status === "running" ? { ...p, status: p.done ? "done" : "idle" } : p));
    void cancelGif();
  }, [latest]);

  const failed = (error: unknown, title: string) => {
    const text = errorText(error);
    if (isCancel(text)) notify.info(t("gif.toast.cancelled"));
    else notify.error(title, { description: text });
  };

  const exportProblem = outputProblem(output);
  const canExport = desktop && !!doc && doc.path !== "" && !busy && exportProblem === null;
  const exportGif = useCallback(async () => {
    if (!desktop || !doc || doc.path === "" || busy) return;
    if (exportProblem) return void notify.error(t(exportProblem === "noFolder" ? "compress.panel.noFolder" : "compress.panel.suffixHint"));
    const target = exportedPath ? { output: exportedPath, overwrite: true } : { output: exportPathOf(clips[0], output), overwrite: false };
    setExporting(true);
    setBusy(true);
    try {
      const answer = await gifExport({ ...inputs(), ...target, params });
      setExportedPath(answer.output);
      notify.success(t("gif.toast.exported"), { description: `${baseName(answer.output)} · ${formatBytes(answer.bytesOut)}` });
    } catch (error) {
      failed(error, t("gif.toast.exportFailed"));
    } finally {
      setExporting(false);
      setBusy(false);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [busy, clips, doc, exportProblem, exportedPath, output, params, setBusy, t]);

  const splitFolder = doc ? (split.saveMode === "subfolder" ? splitSubfolder(doc) : split.folder) : null;
  const canSplit = desktop && !!doc && doc.path !== "" && !busy && !!splitFolder;
  const splitFrames = useCallback(async () => {
    if (!desktop || !doc || doc.path === "" || busy) return;
    if (!splitFolder) return void notify.error(t("compress.panel.noFolder"));
    setSplitting(true);
    setBusy(true);
    try {
      const answer = await gifSplitFrames({
        ...inputs(),
        outputDir: splitFolder,
        prefix: splitPrefix(doc.name),
        format: split.format,
        quality: split.quality,
        params,
      });
      setSplitResult(answer);
      notify.success(t("gif.split.toastDone"), {
        description: t("gif.split.doneSummary", { count: answer.frameCount, size: formatBytes(answer.totalBytes) }),
      });
    } catch (error) {
      failed(error, t("gif.split.toastFailed"));
    } finally {
      setSplitting(false);
      setBusy(false);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [busy, doc, params, setBusy, split, splitFolder, t]);

  const setOutputSettings = (change: Partial<OutputSettings>) => {
    setOutput((o) => ({ ...o, ...change }));
    setExportedPath(null);
  };

  return {
    preview,
    render,
    canRender,
    cancel,
    output,
    exportedPath,
    exporting,
    splitting,
    canExport,
    exportGif,
    split,
    splitFolder,
    splitResult,
    canSplit,
    splitFrames,
    setSplit: (change: Partial<SplitSettings>) => {
      setSplit((s) => ({ ...s, ...change }));
      setSplitResult(null);
    },
    setSaveMode: (saveMode: SaveMode) => setOutputSettings(saveMode === "custom" ? { saveMode, suffixEnabled: false } : { saveMode }),
    setSuffix: (suffix: string) => setOutputSettings({ suffix }),
    setSuffixEnabled: (suffixEnabled: boolean) => setOutputSettings({ suffixEnabled }),
    setOutputDir: (outputDir: string | null) => setOutputSettings({ outputDir }),
    reveal: (path: string) => void revealInFinder(path).catch((e) => notify.error(errorText(e))),
    copy: (path: string) => copyImage(path),
  };
}

export type GifJobs = ReturnType<typeof useGifJobs>;
