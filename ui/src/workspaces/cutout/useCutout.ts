// The cutout screen's model: the open image and its back-end session, the edit history, the fast
// mask after every edit, the hover preview after 75 ms of stillness, the refined preview after
// 220 ms without edits or view changes, export and copy. Every round trip takes a ticket and only
// the newest answer is applied, so a late answer never replaces a newer one on screen; a load that
// a newer one overtook closes its session at once.
import { useCallback, useEffect, useRef, useState } from "react";
import {
  assetUrl,
  cutoutCloseSession,
  cutoutCopy,
  cutoutExport,
  cutoutHoverPreview,
  cutoutLoadImage,
  cutoutPredictMask,
  cutoutRefineMatte,
  desktop,
  errorText,
} from "../../commands";
import type { RequestOf } from "../../commands/types";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes } from "../../lib/format";
import { baseName } from "../../lib/paths";
import type { ToolModel } from "../../models/useToolModel";
import { notify } from "../../shell/toast";
import { loadBrowserFile, pickBrowserFiles } from "../shared/browserFiles";
import { naturalSize, pickImage } from "../shared/intake";
import { revealFile } from "../shared/ItemMenu";
import type { StageReport } from "../shared/stage/EditingStage";
import type { Point, Rect } from "../shared/stage/geometry";
import { useLatestRequest } from "../shared/useLatestRequest";
import * as S from "./state";

export interface CutoutDoc {
  path: string;
  name: string;
  src: string;
  width: number;
  height: number;
  sessionId: string | null;
}

const OPEN_EXTENSIONS = ["jpg", "jpeg", "png", "webp", "heic", "heif", "tif", "tiff"];
const EXPORT_TOAST_MS = 4000;
const COPY_TOAST_MS = 1800;
const dpr = () => (typeof window === "undefined" ? 1 : window.devicePixelRatio || 1);

export function useCutout(t: TranslateFn, models: ToolModel, report: StageReport | null, active: boolean) {
  const [doc, setDoc] = useState<CutoutDoc | null>(null);
  const [history, setHistory] = useState<S.History>(S.freshHistory);
  const [tool, setTool] = useState<S.CutoutTool>("ai");
  const [backdrop, setBackdrop] = useState<S.Backdrop>("checker");
  const [radius, setRadius] = useState(24);
  const [hardness, setHardness] = useState(0.8);
  const [fastMask, setFastMask] = useState<string | null>(null);
  const [hoverMask, setHoverMask] = useState<string | null>(null);
  const [refined, setRefined] = useState<string | null>(null);
  const [tile, setTile] = useState<{ url: string; rect: Rect } | null>(null); // the full-scale detail
  const lastBase = useRef<{ present: S.Snapshot; scale: number | null; session: string } | null>(null);
  const [hasSelection, setHasSelection] = useState(false);
  // The snapshot the last mask answer was for: until the present one is answered, whether it
  // selects anything is not known, and the previous answer must not enable Export.
  const [answeredFor, setAnsweredFor] = useState<S.Snapshot | null>(null);
  const [stale, setStale] = useState(false);
  const [encoding, setEncoding] = useState(false);
  const [refining, setRefining] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [copying, setCopying] = useState(false);
  const session = useRef<string | null>(null);
  const pendingPath = useRef<string | null>(null); // waits for the models' download
  const loads = useLatestRequest();
  const masks = useLatestRequest();
  const hovers = useLatestRequest();
  const refines = useLatestRequest();
  const hoverTimer = useRef<(() => void) | null>(null);
  const [hoverSent, setHoverSent] = useState({ count: 0, at: "" }); // shown on the screen for tests
  const present = history.present;
  const content = S.hasContent(present);

  const closeCurrent = () => {
    const id = session.current;
    session.current = null;
    if (id) void cutoutCloseSession(id);
  };
  const clearMasks = () => {
    (masks.drop(), hovers.drop(), refines.drop());
    hoverTimer.current?.();
    (setFastMask(null), setHoverMask(null), setRefined(null), setHasSelection(false), setStale(false), setTile(null));
    lastBase.current = null;
  };
  const forget = () => {
    loads.drop();
    closeCurrent();
    clearMasks();
    setHistory(S.freshHistory());
  };
  useEffect(() => () => closeCurrent(), []);

  const openPath = async (path: string) => {
    forget();
    const ticket = loads.begin();
    setDoc({ path, name: baseName(path), src: assetUrl(path), width: 0, height: 0, sessionId: null });
    // The picture shows at once, at the size the web view reads, until the session brings its own.
    void naturalSize(assetUrl(path), "")
      .then(({ width, height }) => {
        if (loads.isLatest(ticket)) setDoc((d) => (d && d.path === path && !d.sessionId ? { ...d, width, height } : d));
      })
      .catch(() => {}); // an unreadable picture stays 0 × 0: the encoder says why
    if (!desktop) return;
    if (!(await models.ensureReady())) {
      pendingPath.current = path;
      return models.download();
    }
    pendingPath.current = null;
    setEncoding(true);
    try {
      const loaded = await cutoutLoadImage(path);
      if (!loads.isLatest(ticket)) return void cutoutCloseSession(loaded.sessionId);
      session.current = loaded.sessionId;
      setDoc({ path, name: baseName(path), src: assetUrl(path), width: loaded.width, height: loaded.height, sessionId: loaded.sessionId });
    } catch (error) {
      if (loads.isLatest(ticket)) notify.error(t("cutout.toast.encodeFailed"), { description: errorText(error) });
    } finally {
      if (loads.isLatest(ticket)) setEncoding(false);
    }
  };
  const openBrowserFile = async (file: File) => {
    forget();
    try {
      const image = await loadBrowserFile(file, t("toast.readError"));
      setDoc({ path: "", name: file.name, src: image.src, width: image.width, height: image.height, sessionId: null });
    } catch (error) {
      notify.error(t("toast.readError"), { description: errorText(error) });
    }
  };
  const open = async () => {
    if (encoding) return;
    if (!desktop) {
      const [file] = await pickBrowserFiles("image/*");
      if (file) await openBrowserFile(file);
      return;
    }
    const chosen = await pickImage({ title: t("cutout.empty.pick"), extensions: OPEN_EXTENSIONS });
    if (chosen) await openPath(chosen);
  };
  const close = () => {
    pendingPath.current = null;
    forget();
    setDoc(null);
    setEncoding(false);
  };

  // A download that finishes while its image is shown starts the encoding.
  useEffect(() => {
    const path = doc?.path;
    if (!active || !models.ready || !path || doc?.sessionId || encoding || pendingPath.current !== path) return;
    const timer = window.setTimeout(() => void openPath(path), 0);
    return () => window.clearTimeout(timer);
  }, [active, models.ready, doc, encoding]); // eslint-disable-line react-hooks/exhaustive-deps

  const edit = (next: S.Snapshot) => {
    setHistory((h) => S.commit(h, next));
    hovers.drop();
    setHoverMask(null);
    setTile(null);
    setStale(true);
  };
  // Undo and redo leave the hover preview, the detail tile and the refined preview behind, as an edit does.
  const moved = () => (hovers.drop(), setHoverMask(null), setStale(true), setTile(null));
  const undo = () => setHistory((h) => (h.past.length ? (moved(), S.undo(h)) : h));
  const redo = () => setHistory((h) => (h.future.length ? (moved(), S.redo(h)) : h));
  const clearAll = () => edit(S.freshSnapshot());

  const sessionId = doc?.sessionId ?? null;
  const fit = report?.fit ?? 0;
  const longSide = doc ? S.maskLongSide(doc.width, doc.height, fit, dpr()) : 768;

  // Fast mask: at once after every change; the newest answer wins.
  useEffect(() => {
    if (!sessionId || !content) {
      masks.drop();
      (setFastMask(null), setHasSelection(false), setRefined(null));
      return;
    }
    const ticket = masks.begin();
    cutoutPredictMask({ ...S.selection(sessionId, present), maskLongSide: longSide })
      .then((answer) => {
        if (!masks.isLatest(ticket)) return;
        setFastMask(answer.maskDataUrl);
        setHasSelection(answer.hasSelection);
        setAnsweredFor(present);
      })
      .catch((error) => console.warn("cutout fast mask", errorText(error)));
  }, [sessionId, present, content, longSide]); // eslint-disable-line react-hooks/exhaustive-deps

  // Refinement: 220 ms after the last edit or view change. A base pass over the whole image when
  // the snapshot or the render scale changed; then, zoomed in on a large image, a full-scale tile
  // of the visible part.
  const scale = doc ? S.renderScale(doc.width, doc.height, fit || null, dpr()) : null;
  const rect = report?.rect ?? null;
  const rectKey = rect ? `${rect.x},${rect.y},${rect.width},${rect.height}` : "";
  const displayScale = report?.displayScale ?? 0;
  useEffect(() => {
    if (!sessionId || !content || !desktop) return;
    return refines.debounce(S.REFINE_MS, (ticket) => void refine(ticket, sessionId));
  }, [sessionId, present, content, scale, rectKey, displayScale.toFixed(3)]); // eslint-disable-line react-hooks/exhaustive-deps

  const refine = async (ticket: number, id: string) => {
    const request = { ...S.selection(id, present), refineEdges: true, edgeWidth: "standard" as const, decontaminate: true };
    const base = lastBase.current;
    const needsBase = !base || base.present !== present || base.scale !== scale || base.session !== id;
    const detail = S.needsDetail(rect, displayScale, dpr(), scale);
    if (!needsBase && !detail) return (setTile(null), setRefining(false)); // a view change with nothing to sharpen
    setRefining(true);
    try {
      if (needsBase) {
        const answer = await cutoutRefineMatte({ ...request, renderScale: scale, viewRect: null });
        if (!refines.isLatest(ticket)) return;
        const preview = answer.hasSelection ? answer.previewPath : null;
        setRefined(preview ? assetUrl(preview) : null);
        if (!preview) (setHasSelection(false), setAnsweredFor(present)); // the refined matte found nothing: no selection
        setStale(false);
        lastBase.current = { present, scale, session: id };
      }
      if (!detail || !rect) return setTile(null);
      const answer = await cutoutRefineMatte({ ...request, renderScale: 1, viewRect: rect });
      if (!refines.isLatest(ticket)) return;
      setTile(answer.previewPath && answer.rect ? { url: assetUrl(answer.previewPath), rect: answer.rect } : null);
    } catch (error) {
      if (!/superseded/.test(errorText(error))) console.warn("cutout refine", errorText(error));
    } finally {
      if (refines.isLatest(ticket)) setRefining(false);
    }
  };

  // Hover: 75 ms after the pointer stops over an empty selection; the newest answer wins.
  const hover = useCallback(
    (at: Point | null) => {
      const p = at && doc ? { x: Math.min(Math.max(at.x, 0), doc.width), y: Math.min(Math.max(at.y, 0), doc.height) } : null;
      hoverTimer.current?.();
      hoverTimer.current = null;
      const id = session.current;
      if (!p || !id || tool !== "ai" || present.region.points.length > 0 || present.region.bbox) {
        hovers.drop();
        if (!p) setHoverMask(null);
        return;
      }
      hoverTimer.current = hovers.debounce(S.HOVER_MS, (ticket) => {
        setHoverSent((h) => ({ count: h.count + 1, at: `${Math.round(p.x)},${Math.round(p.y)}` }));
        cutoutHoverPreview({ sessionId: id, x: p.x, y: p.y })
          .then((answer) => hovers.isLatest(ticket) && setHoverMask(answer.maskDataUrl))
          .catch((error) => console.warn("cutout hover", errorText(error)));
      });
    },
    [tool, present, hovers, doc],
  );

  const exportRequest = (output: string): RequestOf<"cutout_export"> => ({
    ...S.selection(session.current ?? "", present),
    refineEdges: true,
    edgeWidth: "standard",
    decontaminate: true,
    format: "png",
    background: null,
    quality: 92,
    output,
    overwrite: true,
  });
  const known = answeredFor === present;
  const canExport = desktop && !!sessionId && !!doc?.path && hasSelection && known && !encoding && !exporting && !copying;
  // The selection was asked for and came back empty (an erased subject, a lone negative point).
  const nothingSelected = content && known && !hasSelection;
  const exportImage = async () => {
    if (!canExport || !doc) return;
    setExporting(true);
    try {
      const answer = await cutoutExport(exportRequest(S.exportOutput(doc.path)));
      notify.success(t("cutout.toast.exported"), {
        description: `${baseName(answer.output)} · ${formatBytes(answer.bytesOut)}`,
        duration: EXPORT_TOAST_MS,
        action: { label: t("compress.menu.reveal"), onClick: () => revealFile(answer.output, t("toast.openFailed")) },
      });
    } catch (error) {
      notify.error(t("cutout.toast.exportFailed"), { description: errorText(error) });
    } finally {
      setExporting(false);
    }
  };
  const copy = async () => {
    if (!canExport) return;
    setCopying(true);
    try {
      await cutoutCopy(exportRequest(""));
      notify.success(t("cutout.toast.copied"), { duration: COPY_TOAST_MS });
    } catch (error) {
      notify.error(t("cutout.toast.copyFailed"), { description: errorText(error) });
    } finally {
      setCopying(false);
    }
  };

  return {
    doc,
    history,
    present,
    tool,
    backdrop,
    radius,
    hardness,
    fastMask,
    hoverMask,
    hoverSent,
    refined,
    tile,
    hasSelection,
    nothingSelected,
    stale,
    encoding,
    refining,
    exporting,
    copying,
    canExport,
    setTool,
    setBackdrop,
    setRadius,
    setHardness,
    open,
    openPath,
    openBrowserFile,
    close,
    edit,
    undo,
    redo,
    clearAll,
    hover,
    exportImage,
    copy,
  };
}

export type CutoutModel = ReturnType<typeof useCutout>;
