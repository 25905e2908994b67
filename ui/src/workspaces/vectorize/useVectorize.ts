// The vectorize screen's model: one image, its options, the debounced live preview (only the
// newest request's answer is applied), export, copy of the markup, and the save settings.
import { unreadableReason } from "../shared/unreadable";
import { useCallback, useEffect, useState } from "react";
import {
  assetUrl,
  desktop,
  errorText,
  probeImages,
  vectorizeClearPreview,
  vectorizeCopySvg,
  vectorizeExport,
  vectorizePreview,
} from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes } from "../../lib/format";
import { baseName, dirName, fileExtension } from "../../lib/paths";
import { notify } from "../../shell/toast";
import { loadBrowserFile, pickBrowserFiles } from "../shared/browserFiles";
import { pickFolder, pickImage } from "../shared/intake";
import type { SaveMode } from "../shared/naming";
import { useLatestRequest } from "../shared/useLatestRequest";
import {
  COPIED_MS,
  DEFAULT_OPTIONS,
  DEFAULT_SAVE,
  PRESETS,
  PREVIEW_DEBOUNCE_MS,
  outputPathFor,
  type PresetId,
  type SaveSettings,
  type VectorizeOptions,
} from "./state";
import { IDLE_PREVIEW, copyable, previewAfter, type Preview } from "./preview";

export type { Preview } from "./preview";

export interface VectorDoc {
  path: string; // empty for a file of the browser preview, which is never traced
  name: string;
  directory: string;
  src: string;
  width: number;
  height: number;
  sizeBytes: number;
  format: string | null;
  hasAlpha: boolean;
}

const OPEN_EXTENSIONS = ["jpg", "jpeg", "png", "webp", "heic", "heif", "tif", "tiff"];
const BROWSER_ACCEPT = "image/jpeg,image/png,image/webp,image/heic,image/tiff";

export function useVectorize(t: TranslateFn) {
  const [doc, setDoc] = useState<VectorDoc | null>(null);
  const [options, setOptionsState] = useState<VectorizeOptions>(DEFAULT_OPTIONS);
  const [preview, setPreview] = useState<Preview>(IDLE_PREVIEW);
  const [save, setSave] = useState<SaveSettings>(DEFAULT_SAVE);
  const [lastExport, setLastExport] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [copied, setCopied] = useState(false);
  const latest = useLatestRequest();

  // Every change of the image or the options takes a request number; the trace starts once the
  // options have been still for the debounce, and only the newest answer is shown.
  const path = doc?.path ?? "";
  useEffect(() => {
    if (!desktop || path === "") return;
    return latest.debounce(PREVIEW_DEBOUNCE_MS, (number) => {
      setPreview((current) => previewAfter(current, { kind: "started" }));
      vectorizePreview({ input: path, options }).then(
        (answer) => {
          const svgSrc = `${assetUrl(answer.previewPath)}?v=${number}`;
          if (latest.isLatest(number)) setPreview((current) => previewAfter(current, { kind: "done", answer, svgSrc }));
        },
        (error) => {
          if (latest.isLatest(number)) setPreview((current) => previewAfter(current, { kind: "failed", error: errorText(error) }));
        },
      );
    });
  }, [latest, path, options]);

  // Leaving the screen for good drops the preview file.
  useEffect(() => () => void vectorizeClearPreview(), []);

  const setOptions = useCallback((change: Partial<VectorizeOptions>) => {
    setOptionsState((current) => ({ ...current, ...change }));
    setLastExport(null);
  }, []);
  const applyPreset = (id: PresetId) => setOptions(PRESETS.find((p) => p.id === id)!.values);

  const changeSave = (change: Partial<SaveSettings>) => {
    setSave((current) => ({ ...current, ...change }));
    setLastExport(null);
  };
  const setSaveMode = (mode: SaveMode) => changeSave(mode === "custom" ? { saveMode: mode, suffixEnabled: false } : { saveMode: mode });
  const chooseOutputDir = async () => {
    const folder = await pickFolder(t("dialog.outputTitle"));
    if (folder) changeSave({ outputDir: folder });
  };

  const showDoc = (next: VectorDoc) => {
    setLastExport(null);
    setPreview(IDLE_PREVIEW);
    setDoc(next);
  };

  const openPath = async (chosen: string) => {
    if (exporting) return;
    setLoading(true);
    try {
      const [probe] = await probeImages([chosen]);
      if (probe && unreadableReason(probe)) {
        notify.error(t("problem.unreadable"), { description: `${probe.name || baseName(chosen)} — ${probe.error}` });
        return;
      }
      if (!probe || probe.error || !probe.format) throw new Error(probe?.error ?? t("error.readImage"));
      showDoc({
        path: probe.path || chosen,
        name: probe.name || baseName(chosen),
        directory: dirName(chosen),
        src: assetUrl(chosen),
        width: probe.width,
        height: probe.height,
        sizeBytes: probe.sizeBytes,
        format: probe.format,
        hasAlpha: probe.hasAlpha,
      });
    } catch (error) {
      notify.error(t("toast.openError"), { description: `${baseName(chosen) || chosen} — ${errorText(error)}` });
    } finally {
      setLoading(false);
    }
  };

  const openBrowserFile = async (file: File) => {
    try {
      const image = await loadBrowserFile(file, t("toast.readError"));
      const ext = fileExtension(file.name);
      showDoc({
        path: "",
        name: file.name,
        directory: "",
        src: image.src,
        width: image.width,
        height: image.height,
        sizeBytes: file.size,
        format: ext === "jpg" ? "jpeg" : ext || null,
        hasAlpha: file.type === "image/png" || file.type === "image/webp",
      });
    } catch (error) {
      notify.error(t("toast.readError"), { description: `${file.name} — ${errorText(error)}` });
    }
  };

  const open = async () => {
    if (exporting) return;
    if (!desktop) {
      const [file] = await pickBrowserFiles(BROWSER_ACCEPT);
      if (file) await openBrowserFile(file);
      return;
    }
    const chosen = await pickImage({ title: t("dialog.openTitle"), extensions: OPEN_EXTENSIONS });
    if (chosen) await openPath(chosen);
  };

  const clear = () => {
    latest.drop();
    setDoc(null);
    setPreview(IDLE_PREVIEW);
    setLastExport(null);
    void vectorizeClearPreview();
  };

  const reset = () => {
    setOptionsState(DEFAULT_OPTIONS);
    setSave(DEFAULT_SAVE);
    setLastExport(null);
    notify.success(t("toast.reset"), { description: t("tool.vectorize.label") });
  };

  const exportSvg = async () => {
    if (exporting || !desktop || !doc?.path) return;
    if (save.saveMode === "custom" && !save.outputDir) {
      notify.error(t("compress.panel.noFolder"));
      return;
    }
    const target = lastExport
      ? { output: lastExport, overwrite: true }
      : { output: outputPathFor(doc.name, doc.directory, save), overwrite: false };
    setExporting(true);
    try {
      const answer = await vectorizeExport({ input: doc.path, ...target, options });
      setLastExport(answer.output);
      notify.success(t("vectorize.toast.exported"), { description: `${baseName(answer.output)} · ${formatBytes(answer.bytesOut)}` });
    } catch (error) {
      notify.error(t("vectorize.toast.exportFailed"), { description: errorText(error) });
    } finally {
      setExporting(false);
    }
  };

  const copySvg = async () => {
    if (!doc?.path || !copyable(preview)) return;
    try {
      await vectorizeCopySvg({ input: doc.path, options });
      setCopied(true);
      window.setTimeout(() => setCopied(false), COPIED_MS);
      notify.success(t("vectorize.toast.copied"), { duration: 1600 });
    } catch (error) {
      notify.error(t("vectorize.toast.copyFailed"), { description: errorText(error) });
    }
  };

  return {
    doc,
    options,
    preview,
    save,
    lastExport,
    loading,
    exporting,
    copied,
    setOptions,
    applyPreset,
    setSaveMode,
    chooseOutputDir,
    changeSave,
    open,
    openPath,
    openBrowserFile,
    clear,
    reset,
    exportSvg,
    copySvg,
  };
}

export type VectorizeModel = ReturnType<typeof useVectorize>;
