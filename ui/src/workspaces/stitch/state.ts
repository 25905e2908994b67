// The stitch workspace's state: the images with their framing, the settings, the ratio tree in
// force, and the export and copy runs.
import { useCallback, useMemo, useRef, useState } from "react";
import { desktop, errorText, revealInFinder, stitchCopyClipboard, stitchImages } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes } from "../../lib/format";
import { PREFERENCES } from "../../lib/preferences";
import { notify } from "../../shell/toast";
import { pickFolder } from "../shared/intake";
import { thumbnailUrl } from "../shared/thumbnails";
import { stitchLayout, type FitOverride, type LayoutItem, type LayoutNode, type LayoutSettings, type StitchMode } from "./layout";
import { FRAMING_RESET, PREVIEW_EDGE, useStitchIntake } from "./intake";
import { outputPath } from "./placement";
import { activeTree, templatesFor, type ActiveTemplate } from "./templates";

export interface StitchItem extends LayoutItem {
  path: string; // empty for a browser-preview file
  name: string;
  directory: string;
  sizeBytes: number;
  src: string;
  format: string;
  panX: number;
  panY: number;
  zoom: number;
  flipH: boolean;
  flipV: boolean;
}

// A picked file that could not be read: shown beside the strip, never laid out.
export interface UnreadableFile {
  path: string;
  name: string;
  reason: string;
}

export interface StitchSettings extends LayoutSettings {
  background: string;
  transparentBackground: boolean;
  quality: number;
  saveMode: "first" | "custom";
  outputDir: string | null;
  fileName: string;
}

const ADDED_TOAST_MS_STITCH = 1500;

const MODE_SPACING: Record<StitchMode, { padding: number; gap: number }> = {
  free: { padding: 0, gap: 0 },
  ratio: { padding: 16, gap: 12 },
};

export function defaultSettings(mode: StitchMode): StitchSettings {
  return {
    freeDirection: "vertical",
    freeAlignBasis: "matchMin",
    freeCustomSize: 1200,
    freeGridColumns: 2,
    freeGridFit: "contain",
    freeGridCellRatio: "1:1",
    freeLastRowAlign: "left",
    ratioPreset: "1:1",
    ratioCustomW: 4,
    ratioCustomH: 5,
    ratioResolutionMode: "auto",
    ratioCustomLongEdge: 2048,
    ...MODE_SPACING[mode],
    radius: 0,
    format: "png",
    background: "#FFFFFF",
    transparentBackground: false,
    quality: 92,
    saveMode: "first",
    outputDir: null,
    fileName: "stitched",
  };
}

// The slots as the back end takes them, in slot order.
export function slotsForRequest(items: readonly StitchItem[], layout: ReturnType<typeof stitchLayout>) {
  const byId = new Map(items.map((item) => [item.id, item]));
  return layout.slots.map((slot) => {
    const item = byId.get(slot.itemId)!;
    return {
      input: item.path,
      x: slot.x,
      y: slot.y,
      width: slot.width,
      height: slot.height,
      radius: slot.radius,
      fit: slot.fit,
      panX: item.panX,
      panY: item.panY,
      zoom: item.zoom,
      rotate: item.rotate,
      flipH: item.flipH,
      flipV: item.flipV,
    };
  });
}

export interface ExportResult {
  output: string;
  width: number;
  height: number;
  bytesOut: number;
  elapsedMs: number;
}

export function useStitch(t: TranslateFn) {
  const [mode, setModeState] = useState<StitchMode>(() => PREFERENCES.stitchMode.read());
  const [settings, setSettings] = useState<StitchSettings>(() => defaultSettings(mode));
  const [items, setItems] = useState<StitchItem[]>([]);
  const [unreadable, setUnreadable] = useState<UnreadableFile[]>([]);
  const [held, setHeld] = useState<ActiveTemplate | null>(null);
  const [selected, setSelected] = useState<string | null>(null);
  const [busy, setBusy] = useState<"export" | "copy" | null>(null);
  const [loading, setLoading] = useState(false);
  const [result, setResult] = useState<ExportResult | null>(null);
  const spacing = useRef({ ...MODE_SPACING });
  const template = useMemo(() => activeTree(held, items.length), [held, items.length]);
  const layout = useMemo(() => stitchLayout(mode, items, settings, template?.tree ?? null), [mode, items, settings, template]);

  // Every change that alters the picture throws the shown result away.
  const change = useCallback(
    <T>(apply: (value: T) => void) =>
      (value: T) => {
        setResult(null);
        apply(value);
      },
    [],
  );

  const update = useCallback((patch: Partial<StitchSettings>) => {
    setResult(null);
    setSettings((s) => ({ ...s, ...patch }));
  }, []);

  const editItem = useCallback((id: string, patch: Partial<StitchItem> | ((item: StitchItem) => Partial<StitchItem>)) => {
    setResult(null);
    setItems((list) => list.map((item) => (item.id === id ? { ...item, ...(typeof patch === "function" ? patch(item) : patch) } : item)));
  }, []);

  // `why` names the first file left out and its reason; `unreadable` are listed as such.
  const append = useCallback(
    (incoming: StitchItem[], skipped: number, why?: string, unreadable: UnreadableFile[] = []) => {
      if (skipped > 0) notify.error(t("stitch.toast.skippedInvalid", { count: skipped }), why ? { description: why } : undefined);
      // A file read this time is no longer marked, whatever an earlier try found.
      const fresh = new Set([...unreadable, ...incoming].map((f) => f.path));
      if (fresh.size > 0) setUnreadable((list) => [...list.filter((f) => !fresh.has(f.path)), ...unreadable]);
      if (incoming.length === 0) return;
      setResult(null);
      setItems((list) => {
        if (list.length === 0 && incoming.length >= 6) setSettings((s) => (s.freeDirection === "grid" ? { ...s, freeGridColumns: 3 } : s));
        return [...list, ...incoming];
      });
      notify.success(t("stitch.toast.added", { count: incoming.length }), { duration: ADDED_TOAST_MS_STITCH });
      for (const item of incoming) {
        if (!item.path) continue;
        void thumbnailUrl(item.path, "", PREVIEW_EDGE).then((src) =>
          setItems((list) => list.map((it) => (it.id === item.id ? { ...it, src } : it))),
        );
      }
    },
    [t],
  );

  const { addPaths, addBrowserFiles, pickFiles, addFolder, replace } = useStitchIntake({
    busy: busy !== null,
    t,
    append,
    editItem,
    setLoading,
  });

  const remove = useCallback((id: string) => {
    setResult(null);
    setItems((list) => list.filter((item) => item.id !== id));
    setSelected((s) => (s === id ? null : s));
  }, []);

  const clear = useCallback(() => {
    setResult(null);
    setItems([]);
    setUnreadable([]);
    setSelected(null);
  }, []);

  const move = useCallback((from: number, to: number) => {
    setResult(null);
    setItems((list) => {
      const next = [...list];
      const [item] = next.splice(from, 1);
      next.splice(to, 0, item);
      return next;
    });
  }, []);

  const swap = useCallback((a: number, b: number) => {
    setResult(null);
    setItems((list) => {
      const next = [...list];
      [next[a], next[b]] = [next[b], next[a]];
      return next;
    });
  }, []);

  const reverse = useCallback(() => {
    setResult(null);
    setItems((list) => [...list].reverse());
  }, []);

  const setMode = useCallback(
    (next: StitchMode) => {
      if (busy || next === mode) return;
      spacing.current[mode] = { padding: settings.padding, gap: settings.gap };
      PREFERENCES.stitchMode.write(next);
      setResult(null);
      setModeState(next);
      setSettings((s) => ({ ...s, ...spacing.current[next] }));
    },
    [busy, mode, settings.gap, settings.padding],
  );

  const chooseTemplate = useCallback(
    (id: string, tree: LayoutNode) => {
      setResult(null);
      setHeld({ count: items.length, id, tree });
    },
    [items.length],
  );

  const editTree = useCallback(
    (tree: LayoutNode) => {
      setResult(null);
      setHeld((h) => ({ count: items.length, id: activeTree(h, items.length)?.id ?? "", tree }));
    },
    [items.length],
  );

  const reset = useCallback(() => {
    setResult(null);
    setSettings((s) => ({ ...defaultSettings(mode), saveMode: s.saveMode, outputDir: s.outputDir }));
    const first = templatesFor(items.length)[0];
    setHeld(first ? { count: items.length, id: first.id, tree: first.tree } : null);
    setItems((list) => list.map((item) => ({ ...item, ...FRAMING_RESET, fitOverride: "default" as FitOverride })));
  }, [items.length, mode]);

  const folder = settings.saveMode === "custom" ? settings.outputDir : (items.find((item) => item.directory)?.directory ?? null);
  const output = outputPath(folder, settings.fileName, settings.format);
  const canCopy = desktop && !busy && items.length > 0 && !layout.warnings.includes("maxPixels");
  const canExport =
    desktop && !busy && items.length > 0 && layout.warnings.length === 0 && (settings.saveMode !== "custom" || !!settings.outputDir);

  const background = settings.background;
  const transparent = settings.transparentBackground && settings.format !== "jpeg";

  const exportImage = useCallback(async () => {
    if (!canExport) return;
    setBusy("export");
    try {
      const answer = await stitchImages({
        output,
        canvasWidth: layout.canvasWidth,
        canvasHeight: layout.canvasHeight,
        background,
        transparentBackground: transparent,
        format: settings.format,
        quality: settings.quality,
        overwrite: false,
        slots: slotsForRequest(items, layout),
      });
      setResult(answer);
      notify.success(t("stitch.toast.exported"), {
        description: `${answer.width} × ${answer.height} px · ${formatBytes(answer.bytesOut)}`,
        action: {
          label: t("compress.menu.reveal"),
          onClick: () => revealInFinder(answer.output).catch(() => notify.error(t("toast.openFailed"))),
        },
      });
    } catch (error) {
      notify.error(t("stitch.toast.exportFailed"), { description: errorText(error) });
    } finally {
      setBusy(null);
    }
  }, [background, canExport, items, layout, output, settings.format, settings.quality, t, transparent]);

  const copy = useCallback(async () => {
    if (!canCopy) return;
    setBusy("copy");
    try {
      const answer = await stitchCopyClipboard({
        canvasWidth: layout.canvasWidth,
        canvasHeight: layout.canvasHeight,
        background,
        transparentBackground: transparent,
        slots: slotsForRequest(items, layout),
      });
      notify.success(t("stitch.toast.copied"), { description: `${answer.width} × ${answer.height} px` });
    } catch (error) {
      notify.error(t("stitch.toast.copyFailed"), { description: errorText(error) });
    } finally {
      setBusy(null);
    }
  }, [background, canCopy, items, layout, t, transparent]);

  const chooseFolder = useCallback(async () => {
    const dir = await pickFolder(t("dialog.outputTitle"));
    if (dir) update({ outputDir: dir, saveMode: "custom" });
  }, [t, update]);

  return {
    mode,
    setMode,
    settings,
    update,
    items,
    layout,
    template,
    selected,
    setSelected,
    busy,
    loading,
    result,
    change,
    addPaths,
    addBrowserFiles,
    pickFiles,
    addFolder,
    replace,
    remove,
    clear,
    move,
    swap,
    reverse,
    editItem,
    unreadable,
    forgetUnreadable: (path: string) => setUnreadable((list) => list.filter((f) => f.path !== path)),
    chooseTemplate,
    editTree,
    reset,
    output,
    canCopy,
    canExport,
    exportImage,
    copy,
    chooseFolder,
  };
}

export type StitchModel = ReturnType<typeof useStitch>;
