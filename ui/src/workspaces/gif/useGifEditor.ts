// The GIF editor's screen state: the clips and parameters under undo, the open tool with its
// working crop and trim, the playhead and zoom, and the documents coming in.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { desktop, errorText, gifClearPreview, openDialog } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { baseName } from "../../lib/paths";
import { notify } from "../../shell/toast";
import { pickBrowserFiles } from "../shared/browserFiles";
import { browserClip, isGifPath, probeClip } from "./clips";
import { orientedCrop, orientedSize, storedCrop, type Size } from "./geometry";
import {
  commitDrag,
  defaultParams,
  documentOf,
  hasEdits,
  paramsForClips,
  record,
  redo as redoHistory,
  startHistory,
  undo as undoHistory,
  updateLive,
  type GifClip,
  type GifCropRect,
  type GifEditParams,
  type History,
  type Snapshot,
} from "./model";
import { advancePlayback, timingPlan, type PlaybackClock } from "./timing";

export type ToolId = "crop" | "trim" | "rotate" | "flip" | "resize" | "speed" | "frames" | "merge" | "split";
export type StageMode = "edit" | "preview";
export type RatioId = "free" | "original" | "1:1" | "16:9" | "4:3" | "3:4" | "9:16";
export const RATIOS: readonly RatioId[] = ["free", "original", "1:1", "16:9", "4:3", "3:4", "9:16"];

const EMPTY: History = startHistory({ clips: [], params: defaultParams(0) });

export function ratioAspect(ratio: RatioId, frame: Size): number | null {
  if (ratio === "free") return null;
  if (ratio === "original") return frame.width / frame.height;
  const [w, h] = ratio.split(":").map(Number);
  return w / h;
}

export function useGifEditor(t: TranslateFn) {
  const [history, setHistory] = useState<History>(EMPTY);
  const [tool, setTool] = useState<ToolId | null>(null);
  const [draftCrop, setDraftCrop] = useState<GifCropRect | null>(null); // in the oriented frame
  const [draftTrim, setDraftTrim] = useState<{ start: number; end: number } | null>(null);
  const [ratio, setRatio] = useState<RatioId>("free");
  const [frame, setFrameState] = useState(0);
  const [playing, setPlaying] = useState(false);
  const [zoom, setZoom] = useState<number | null>(null);
  const [stageMode, setStageModeState] = useState<StageMode>("edit");
  const [comparing, setComparing] = useState(false);
  const [loading, setLoading] = useState(false);
  const [busy, setBusy] = useState(false);
  const [dragging, setDragging] = useState(false);
  const [resizeLock, setResizeLock] = useState(true);
  const dragStart = useRef<Snapshot | null>(null);
  const resetHooks = useRef<(() => void)[]>([]);

  const historyRef = useRef(history);
  historyRef.current = history;
  const { clips, params } = history.present;
  const doc = useMemo(() => documentOf(clips), [clips]);
  const edited = hasEdits(doc, clips, params);
  const source: Size | null = useMemo(() => (doc ? { width: doc.width, height: doc.height } : null), [doc]);
  const oriented = source ? orientedSize(source.width, source.height, params.rotateDeg) : null;
  const workingTrim = tool === "trim" ? draftTrim : null;
  const plan = useMemo(() => timingPlan(doc?.frameDelaysCs ?? [], params, workingTrim), [doc, params, workingTrim]);

  // A change of clips or parameters, entered in the history.
  const commit = useCallback((change: (s: Snapshot) => Snapshot) => {
    setHistory((h) => record(h, change(h.present)));
  }, []);
  const setParams = useCallback(
    (change: Partial<GifEditParams>) => {
      commit((s) => ({ ...s, params: { ...s.params, ...change } }));
    },
    [commit],
  );

  // Slider and clip drags: live changes, one history entry on release.
  const beginDrag = useCallback(() => {
    dragStart.current = historyRef.current.present;
    setDragging(true);
  }, []);
  // Outside a drag (a key on a slider) the change is an ordinary one.
  const live = useCallback((change: (s: Snapshot) => Snapshot) => {
    setHistory((h) => (dragStart.current ? updateLive(h, change(h.present)) : record(h, change(h.present))));
  }, []);
  const endDrag = useCallback(() => {
    const start = dragStart.current;
    dragStart.current = null;
    setDragging(false);
    if (start) setHistory((h) => commitDrag(h, start));
  }, []);

  const setClips = useCallback(
    (next: GifClip[], mode: "commit" | "live" = "commit") => {
      const change = (s: Snapshot) => ({ clips: next, params: paramsForClips(s.clips, next, s.params) });
      if (mode === "live") live(change);
      else commit(change);
      setPlaying(next.reduce((sum, c) => sum + c.frameCount, 0) > 1);
    },
    [commit, live],
  );

  const newDocument = useCallback((next: GifClip[]) => {
    const frames = next.reduce((sum, c) => sum + c.frameCount, 0);
    setHistory(next.length ? startHistory({ clips: next, params: defaultParams(frames) }) : EMPTY);
    setTool(next.length > 1 ? "merge" : null);
    setDraftCrop(null);
    setDraftTrim(null);
    setRatio("free");
    setFrameState(0);
    setPlaying(frames > 1);
    setZoom(null);
    setStageModeState("edit");
    setComparing(false);
    for (const hook of resetHooks.current) hook();
    void gifClearPreview();
  }, []);

  const probeAll = useCallback(
    async (paths: string[]): Promise<GifClip[]> => {
      const out: GifClip[] = [];
      for (const path of paths) {
        try {
          out.push(await probeClip(path));
        } catch (error) {
          notify.error(t("toast.openError"), { description: `${baseName(path)} — ${errorText(error)}` });
        }
      }
      return out;
    },
    [t],
  );

  const addClips = useCallback(
    async (paths: string[]) => {
      const gifs = paths.filter(isGifPath);
      if (gifs.length === 0) return void notify.error(t("gif.error.onlyGif"));
      setLoading(true);
      try {
        const added = await probeAll(gifs);
        if (added.length) setClips([...history.present.clips, ...added]);
      } finally {
        setLoading(false);
      }
    },
    [history.present.clips, probeAll, setClips, t],
  );

  const open = useCallback(
    async (paths: string[]) => {
      const gifs = paths.filter(isGifPath);
      if (gifs.length === 0) return void notify.error(t("gif.error.onlyGif"));
      setLoading(true);
      try {
        const [first] = await probeAll(gifs.slice(0, 1));
        if (first) newDocument([first]);
      } finally {
        setLoading(false);
      }
    },
    [newDocument, probeAll, t],
  );

  // Drops while the Merge tool is open join the document; otherwise they replace it.
  const drop = useCallback((paths: string[]) => (tool === "merge" && doc ? addClips(paths) : open(paths)), [addClips, doc, open, tool]);

  const openBrowserFiles = useCallback(
    async (files: File[]) => {
      const gifs = files.filter((f) => isGifPath(f.name) || f.type === "image/gif");
      if (gifs.length === 0) return void notify.error(t("gif.error.onlyGif"));
      try {
        newDocument([await browserClip(gifs[0])]);
      } catch (error) {
        notify.error(t("toast.openError"), { description: `${gifs[0].name} — ${errorText(error)}` });
      }
    },
    [newDocument, t],
  );

  const pick = useCallback(async () => {
    if (busy) return;
    if (!desktop) return void openBrowserFiles(await pickBrowserFiles("image/gif"));
    const answer = await openDialog({
      title: t("gif.picker.dialogTitle"),
      multiple: false,
      filters: [{ name: "GIF", extensions: ["gif"] }],
    });
    if (answer) await open(Array.isArray(answer) ? answer : [answer]);
  }, [busy, open, openBrowserFiles, t]);

  const pickMerge = useCallback(async () => {
    if (busy || !desktop) return;
    const answer = await openDialog({
      title: t("gif.merge.pickerTitle"),
      multiple: true,
      filters: [{ name: "GIF", extensions: ["gif"] }],
    });
    if (answer) await addClips(Array.isArray(answer) ? answer : [answer]);
  }, [addClips, busy, t]);

  // Tools: opening one shows the live stage; Crop and Trim work on copies until applied.
  const toggleTool = useCallback(
    (next: ToolId) => {
      if (tool === next) return setTool(null);
      setTool(next);
      setStageModeState("edit");
      setComparing(false);
      if (next === "crop" && source) setDraftCrop(orientedCrop(params.crop, source, params.rotateDeg, params.flipH));
      if (next === "trim") setDraftTrim({ start: params.trimStart, end: params.trimEnd });
    },
    [params, source, tool],
  );

  const closeTool = useCallback(() => setTool(null), []);

  const applyCrop = useCallback(() => {
    if (source && draftCrop) setParams({ crop: storedCrop(draftCrop, source, params.rotateDeg, params.flipH) });
    setTool(null);
  }, [draftCrop, params.flipH, params.rotateDeg, setParams, source]);

  const applyTrim = useCallback(() => {
    if (draftTrim) setParams({ trimStart: Math.min(draftTrim.start, draftTrim.end), trimEnd: Math.max(draftTrim.start, draftTrim.end) });
    setTool(null);
  }, [draftTrim, setParams]);

  const afterHistoryMove = useCallback(() => {
    setTool((current) => (current === "crop" || current === "trim" ? null : current));
    for (const hook of resetHooks.current) hook();
  }, []);
  const undo = useCallback(() => {
    if (busy) return;
    setHistory(undoHistory);
    afterHistoryMove();
  }, [afterHistoryMove, busy]);
  const redo = useCallback(() => {
    if (busy) return;
    setHistory(redoHistory);
    afterHistoryMove();
  }, [afterHistoryMove, busy]);

  const reset = useCallback(() => {
    if (!doc) return;
    const first = clips.slice(0, 1);
    commit(() => ({ clips: first, params: defaultParams(first[0].frameCount) }));
    setTool(null);
    setDraftCrop(null);
    setDraftTrim(null);
    setRatio("free");
    setZoom(null);
    setStageModeState("edit");
    for (const hook of resetHooks.current) hook();
    notify.success(t("toast.reset"), { description: t("tool.gif-editor.label") });
  }, [clips, commit, doc, t]);

  const setStageMode = useCallback((mode: StageMode) => {
    setStageModeState(mode);
    if (mode === "preview") setTool((current) => (current === "crop" || current === "trim" ? null : current));
  }, []);

  // Stepping and seeking pause playback.
  const count = doc?.frameCount ?? 0;
  const seek = useCallback(
    (index: number) => {
      setPlaying(false);
      setFrameState(Math.min(Math.max(0, count - 1), Math.max(0, Math.round(index))));
    },
    [count],
  );
  const step = useCallback(
    (delta: number) => {
      setPlaying(false);
      setFrameState((f) => (count > 0 ? (f + delta + count) % count : 0));
    },
    [count],
  );

  // Playback on the display clock while live, playing and longer than one frame.
  const frameRef = useRef(frame);
  frameRef.current = frame;
  useEffect(() => {
    if (!playing || stageMode !== "edit" || count <= 1 || plan.count === 0) return;
    let clock: PlaybackClock = { position: 0, clockMs: 0 };
    let last = performance.now();
    let handle = requestAnimationFrame(function tick(now) {
      const next = advancePlayback(plan, frameRef.current, clock, now - last);
      last = now;
      clock = next.clock;
      if (next.frame !== frameRef.current) setFrameState(next.frame);
      handle = requestAnimationFrame(tick);
    });
    return () => cancelAnimationFrame(handle);
  }, [count, plan, playing, stageMode]);

  return {
    clips,
    params,
    doc,
    edited,
    source,
    oriented,
    plan,
    history,
    tool,
    draftCrop,
    draftTrim,
    ratio,
    frame,
    playing,
    zoom,
    stageMode,
    comparing,
    loading,
    busy,
    dragging,
    workingTrim,
    resizeLock,
    setResizeLock,
    setBusy,
    setParams,
    commit,
    beginDrag,
    live,
    endDrag,
    setClips,
    newDocument,
    open,
    drop,
    openBrowserFiles,
    pick,
    pickMerge,
    addClips,
    toggleTool,
    closeTool,
    applyCrop,
    applyTrim,
    undo,
    redo,
    reset,
    setStageMode,
    seek,
    step,
    setDraftCrop,
    setDraftTrim,
    setRatio,
    setZoom,
    setComparing,
    setPlaying,
    resetHooks,
    clear: () => newDocument([]),
  };
}

export type GifEditor = ReturnType<typeof useGifEditor>;
