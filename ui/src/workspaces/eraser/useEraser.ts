// The eraser screen's model: the open image and its back-end session, the pending strokes and the
// stroke being painted, the 320 ms auto erase after the pen lifts, undo, redo and reset (mirrored
// from the back end's history), export and copy. Answers for a session that is no longer open are
// ignored; a load that a newer one overtook closes its session at once.
import { useCallback, useEffect, useRef, useState } from "react";
import {
  assetUrl,
  desktop,
  eraserApply,
  eraserCloseSession,
  eraserCopy,
  eraserExport,
  eraserLoadImage,
  eraserRedo,
  eraserReset,
  eraserUndo,
} from "../../commands";
import { errorText } from "../../commands";
import type { CommandAnswers } from "../../commands/generated";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes } from "../../lib/format";
import { baseName } from "../../lib/paths";
import type { ToolModel } from "../../models/useToolModel";
import { notify } from "../../shell/toast";
import { loadBrowserFile, pickBrowserFiles } from "../shared/browserFiles";
import { pickImage } from "../shared/intake";
import { revealFile } from "../shared/ItemMenu";
import type { Point } from "../shared/stage/geometry";
import { anyErase, AUTO_APPLY_MS, defaultRadius, exportTarget, extend, type EraserTool, type PendingStroke } from "./state";

export interface EraserDoc {
  path: string;
  name: string;
  src: string;
  width: number;
  height: number;
  sourceFormat: string | null;
  bytesIn: number;
  sessionId: string | null; // none for a file of the browser preview
}

export interface Edits {
  previewSrc: string | null;
  editCount: number;
  canUndo: boolean;
  canRedo: boolean;
}

type EditAnswer = CommandAnswers["eraser_apply"];
const NO_EDITS: Edits = { previewSrc: null, editCount: 0, canUndo: false, canRedo: false };
const OPEN_EXTENSIONS = ["jpg", "jpeg", "png", "webp", "heic", "heif", "tif", "tiff"];
const EXPORT_TOAST_MS = 4000;
const COPY_TOAST_MS = 1800;

export function useEraser(t: TranslateFn, models: ToolModel) {
  const [doc, setDoc] = useState<EraserDoc | null>(null);
  const [edits, setEdits] = useState<Edits>(NO_EDITS);
  const [pending, setPendingState] = useState<PendingStroke[]>([]);
  const [live, setLive] = useState<PendingStroke | null>(null);
  const [tool, setTool] = useState<EraserTool>("brush");
  const [autoApply, setAutoApplyState] = useState(true);
  const [radius, setRadius] = useState(28);
  const [loading, setLoading] = useState(false);
  const [erasing, setErasing] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [copying, setCopying] = useState(false);
  const session = useRef<string | null>(null);
  const loadNumber = useRef(0);
  const timer = useRef<number | undefined>(undefined);
  const pendingRef = useRef<PendingStroke[]>([]);
  const stroke = useRef<PendingStroke | null>(null);
  const busy = useRef(false);

  const setPending = useCallback((next: PendingStroke[]) => {
    pendingRef.current = next;
    setPendingState(next);
  }, []);
  const clearTimer = () => window.clearTimeout(timer.current);
  const takeEdit = (answer: EditAnswer) =>
    setEdits({
      previewSrc: answer.previewPath ? assetUrl(answer.previewPath) : null,
      editCount: answer.editCount,
      canUndo: answer.canUndo,
      canRedo: answer.canRedo,
    });

  const closeCurrent = () => {
    const id = session.current;
    session.current = null;
    if (id) void eraserCloseSession(id);
  };
  // Whatever was open goes: the timer, the session, the strokes and the edits.
  const forget = () => {
    clearTimer();
    closeCurrent();
    loadNumber.current += 1;
    stroke.current = null;
    setLive(null);
    setPending([]);
    setEdits(NO_EDITS);
    setTool("brush");
  };
  // Leaving the screen for good closes the session.
  useEffect(() => () => (clearTimer(), closeCurrent()), []);

  const openPath = async (path: string) => {
    forget();
    const number = loadNumber.current;
    setLoading(true);
    try {
      const loaded = await eraserLoadImage(path);
      if (number !== loadNumber.current) {
        void eraserCloseSession(loaded.sessionId);
        return;
      }
      session.current = loaded.sessionId;
      setRadius(defaultRadius(loaded.width, loaded.height));
      setDoc({
        path: loaded.path,
        name: baseName(loaded.path),
        src: assetUrl(loaded.path),
        width: loaded.width,
        height: loaded.height,
        sourceFormat: loaded.sourceFormat,
        bytesIn: loaded.bytesIn,
        sessionId: loaded.sessionId,
      });
    } catch (error) {
      if (number === loadNumber.current) notify.error(t("eraser.toast.loadFailed"), { description: errorText(error) });
    } finally {
      if (number === loadNumber.current) setLoading(false);
    }
  };

  const openBrowserFile = async (file: File) => {
    forget();
    try {
      const image = await loadBrowserFile(file, t("eraser.toast.loadFailed"));
      setRadius(defaultRadius(image.width, image.height));
      setDoc({
        path: "",
        name: file.name,
        src: image.src,
        width: image.width,
        height: image.height,
        sourceFormat: "png",
        bytesIn: file.size,
        sessionId: null,
      });
    } catch (error) {
      notify.error(t("eraser.toast.loadFailed"), { description: errorText(error) });
    }
  };

  const open = async () => {
    if (loading || erasing) return;
    if (!desktop) {
      const [file] = await pickBrowserFiles("image/*");
      if (file) await openBrowserFile(file);
      return;
    }
    const chosen = await pickImage({ title: t("dialog.openTitle"), extensions: OPEN_EXTENSIONS });
    if (chosen) await openPath(chosen);
  };

  const close = () => {
    forget();
    setDoc(null);
    setLoading(false);
  };

  // Sends every pending stroke as one erase.
  const apply = async () => {
    clearTimer();
    const strokes = pendingRef.current;
    if (busy.current || strokes.length === 0) return;
    if (!anyErase(strokes)) return setPending([]);
    const id = session.current;
    if (!desktop || !id) {
      notify.info(t("eraser.error.desktop"));
      return setPending([]);
    }
    if (!(await models.ensureReady())) return models.download();
    busy.current = true;
    setErasing(true);
    try {
      const answer = await eraserApply({ sessionId: id, strokes });
      if (session.current !== id) return;
      takeEdit(answer);
      setPending(pendingRef.current.slice(strokes.length));
    } catch (error) {
      if (session.current === id) notify.error(t("eraser.toast.applyFailed"), { description: errorText(error) });
    } finally {
      busy.current = false;
      setErasing(false);
    }
  };
  const applyLatest = useRef(apply);
  applyLatest.current = apply;

  // One step of the history on the back end; the answer is taken only for the same session.
  const step = async (send: (id: string) => Promise<EditAnswer>) => {
    clearTimer();
    const id = session.current;
    if (busy.current || !id) return;
    busy.current = true;
    try {
      const answer = await send(id);
      if (session.current === id) takeEdit(answer);
    } catch (error) {
      if (session.current === id) notify.error(errorText(error));
    } finally {
      busy.current = false;
    }
  };
  const undo = () => {
    if (busy.current) return;
    if (pendingRef.current.length > 0) {
      clearTimer();
      return setPending(pendingRef.current.slice(0, -1));
    }
    if (edits.canUndo) void step(eraserUndo);
  };
  const redo = () => {
    if (busy.current || !edits.canRedo) return;
    setPending([]);
    void step(eraserRedo);
  };
  // Drops the pending strokes, and with edits asks the back end to go back to the loaded image.
  const reset = () => {
    if (busy.current) return;
    clearTimer();
    setPending([]);
    if (edits.editCount > 0) void step(eraserReset);
  };
  const clearMask = () => {
    clearTimer();
    setPending([]);
  };

  const setAutoApply = (on: boolean) => {
    setAutoApplyState(on);
    if (!on) return;
    if (tool === "unmark") setTool("brush");
    void applyLatest.current();
  };

  // Painting: pressing starts a stroke, moving adds points, lifting queues it (and, with auto
  // erase on, erases 320 ms later unless another stroke starts first).
  const strokes = {
    start: (p: Point) => {
      if (!doc || loading || erasing || tool === "pan") return false;
      clearTimer();
      stroke.current = { mode: tool === "unmark" ? "unmark" : "erase", radius, points: [[p.x, p.y]] };
      setLive({ ...stroke.current });
      return true;
    },
    move: (p: Point) => {
      const s = stroke.current;
      if (s && extend(s, p)) setLive({ ...s, points: [...s.points] });
    },
    end: () => {
      const s = stroke.current;
      stroke.current = null;
      setLive(null);
      if (!s) return;
      setPending([...pendingRef.current, s]);
      if (autoApply && s.mode === "erase") timer.current = window.setTimeout(() => void applyLatest.current(), AUTO_APPLY_MS);
    },
  };

  const exportImage = async () => {
    const id = session.current;
    if (!doc || !id || !desktop || loading || erasing || exporting || copying) return;
    setExporting(true);
    try {
      const target = exportTarget(doc.path, doc.sourceFormat);
      const answer = await eraserExport({ sessionId: id, format: target.format, quality: 92, output: target.output, overwrite: false });
      notify.success(t("eraser.toast.exported"), {
        description: `${baseName(answer.output)} · ${formatBytes(answer.bytesOut)}`,
        duration: EXPORT_TOAST_MS,
        action: { label: t("compress.menu.reveal"), onClick: () => revealFile(answer.output, t("toast.openFailed")) },
      });
    } catch (error) {
      notify.error(t("eraser.toast.exportFailed"), { description: errorText(error) });
    } finally {
      setExporting(false);
    }
  };

  const copy = async () => {
    const id = session.current;
    if (!id || !desktop || loading || erasing || exporting || copying) return;
    setCopying(true);
    try {
      await eraserCopy(id);
      notify.success(t("eraser.toast.copied"), { duration: COPY_TOAST_MS });
    } catch (error) {
      notify.error(t("eraser.toast.copyFailed"), { description: errorText(error) });
    } finally {
      setCopying(false);
    }
  };

  return {
    doc,
    edits,
    pending,
    live,
    tool,
    autoApply,
    radius,
    loading,
    erasing,
    exporting,
    copying,
    setTool,
    setRadius,
    setAutoApply,
    open,
    openPath,
    openBrowserFile,
    close,
    apply,
    undo,
    redo,
    reset,
    clearMask,
    strokes,
    exportImage,
    copy,
  };
}

export type EraserModel = ReturnType<typeof useEraser>;
