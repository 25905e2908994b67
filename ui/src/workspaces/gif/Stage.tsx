// The stage: the live frame drawn by the frame player as the output will look (or the whole
// oriented frame with the crop box while cropping, or the first clip untouched while comparing),
// the rendered preview in Compressed mode, and the zoom controls.
import { useLayoutEffect, useRef, type PointerEvent } from "react";
import { Minus, Plus, Scan } from "lucide-react";
import { Spinner } from "../../components/Spinner";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, formatDimensions } from "../../lib/format";
import { useElementSize } from "../shared/useElementSize";
import { clipFrame } from "./clips";
import { dragCrop, orientedCrop, outputSize, type Handle, type Size } from "./geometry";
import type { GifClip } from "./model";
import { usePlayers } from "./usePlayers";
import { ratioAspect, type GifEditor } from "./useGifEditor";
import type { GifJobs } from "./useGifJobs";

const HANDLES: Handle[] = ["n", "ne", "e", "se", "s", "sw", "w", "nw"];
const MAX_CANVAS_SIDE = 1280;

export const fitZoom = (stage: Size, content: Size): number =>
  Math.min(1, (Math.max(120, stage.width) - 72) / content.width, (Math.max(120, stage.height) - 72) / content.height);

export function stepZoom(current: number | null, direction: 1 | -1): number {
  const next = (current ?? 1) * (direction > 0 ? 1.25 : 0.8);
  return Math.round(Math.min(4, Math.max(0.25, next)) * 100) / 100;
}

// Draws one source frame: centred and scaled into the document when the clip's size differs,
// turned and mirrored into the oriented frame, cut to the region.
function drawFrame(
  canvas: HTMLCanvasElement,
  picture: HTMLCanvasElement,
  clip: GifClip,
  doc: Size,
  region: { x: number; y: number; width: number; height: number },
  r: number,
  h: boolean,
) {
  const context = canvas.getContext("2d");
  if (!context) return;
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(0, 0, canvas.width, canvas.height);
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = "high";
  const frame = r === 90 || r === 270 ? { width: doc.height, height: doc.width } : doc;
  context.scale(canvas.width / region.width, canvas.height / region.height);
  context.translate(-region.x, -region.y);
  context.translate(frame.width / 2, frame.height / 2);
  context.scale(h ? -1 : 1, 1);
  context.rotate((r * Math.PI) / 180);
  context.translate(-doc.width / 2, -doc.height / 2);
  const k = Math.min(doc.width / clip.width, doc.height / clip.height);
  const w = clip.width * k;
  const hh = clip.height * k;
  context.drawImage(picture, (doc.width - w) / 2, (doc.height - hh) / 2, w, hh);
}

export function Stage({ editor, jobs, t }: { editor: GifEditor; jobs: GifJobs; t: TranslateFn }) {
  const { doc, source, oriented, params, clips, tool, draftCrop, comparing, stageMode, zoom, frame } = editor;
  const [area, stage] = useElementSize<HTMLDivElement>();
  const canvas = useRef<HTMLCanvasElement | null>(null);
  const { players } = usePlayers(clips);
  const active = useRef<{ pointer: number; handle: Handle | "move"; start: typeof draftCrop; x: number; y: number } | null>(null);
  const cropping = tool === "crop" && !!draftCrop;

  const region =
    source && oriented
      ? cropping
        ? { x: 0, y: 0, ...oriented }
        : comparing
          ? { x: 0, y: 0, ...source }
          : orientedCrop(params.crop, source, params.rotateDeg, params.flipH)
      : null;
  const shown: Size | null = source ? (cropping ? oriented! : comparing ? source : outputSize(params, source)) : null;
  const fit = shown ? fitZoom(stage, shown) : 1;
  const scale = zoom ?? fit;
  const at = clipFrame(comparing ? clips.slice(0, 1) : clips, comparing ? Math.min(frame, (clips[0]?.frameCount ?? 1) - 1) : frame);
  const entry = at ? players.get(at.clip.src) : undefined;
  const ready = !!entry?.player;
  const previewShown = stageMode === "preview" && !comparing;

  useLayoutEffect(() => {
    const c = canvas.current;
    if (!c || !shown || !region || !source || !at || !entry?.player || previewShown) return;
    const ratio = Math.min(window.devicePixelRatio || 1, 2);
    const display = { width: shown.width * scale, height: shown.height * scale };
    const cap = Math.min(1, (MAX_CANVAS_SIDE * ratio) / (Math.max(display.width, display.height) * ratio));
    const [w, h] = [Math.max(1, Math.round(display.width * ratio * cap)), Math.max(1, Math.round(display.height * ratio * cap))];
    // Resizing a canvas drops its backing store: only when the size really changes.
    if (c.width !== w) c.width = w;
    if (c.height !== h) c.height = h;
    const picture = entry.player.getFrame(at.local);
    if (!picture) return;
    if (comparing) drawFrame(c, picture, at.clip, source, region, 0, false);
    else drawFrame(c, picture, at.clip, source, region, params.rotateDeg, params.flipH);
  });

  if (!doc || !source || !shown || !region) return null;
  const px = (v: number) => `${v * scale}px`;

  const begin = (handle: Handle | "move") => (event: PointerEvent) => {
    if (event.button !== 0 || active.current || !draftCrop) return;
    event.stopPropagation();
    (event.currentTarget as HTMLElement).setPointerCapture(event.pointerId);
    active.current = { pointer: event.pointerId, handle, start: draftCrop, x: event.clientX, y: event.clientY };
  };
  const move = (event: PointerEvent) => {
    const a = active.current;
    if (!a || a.pointer !== event.pointerId || !a.start || !oriented) return;
    editor.setDraftCrop(
      dragCrop(
        {
          start: a.start,
          handle: a.handle,
          dx: (event.clientX - a.x) / scale,
          dy: (event.clientY - a.y) / scale,
          aspect: ratioAspect(editor.ratio, oriented),
        },
        oriented,
      ),
    );
  };
  const end = (event: PointerEvent) => {
    if (active.current?.pointer === event.pointerId) active.current = null;
  };

  const done = jobs.preview.done;
  return (
    <div className="gif-stage-wrap">
      <div ref={area} className="gif-stage" onPointerMove={move} onPointerUp={end} onPointerCancel={end} data-testid="gif-stage">
        {previewShown ? (
          <PreviewView jobs={jobs} t={t} scale={zoom ?? (done ? fitZoom(stage, done.result) : 1)} />
        ) : (
          <div className="gif-frame" style={{ width: px(shown.width), height: px(shown.height) }}>
            {ready ? (
              <canvas
                ref={canvas}
                className="gif-canvas"
                data-testid="gif-canvas"
                style={{ width: "100%", height: "100%", imageRendering: scale > 2 ? "pixelated" : "auto" }}
              />
            ) : (
              <img className="gif-fallback" src={at?.clip.src} alt="" draggable={false} style={{ width: "100%", height: "100%" }} />
            )}
            {cropping && draftCrop && (
              <div
                className="crop-box"
                role="region"
                aria-label={t("gif.tool.crop")}
                onPointerDown={begin("move")}
                onDoubleClick={editor.applyCrop}
                data-testid="gif-crop-box"
                style={{ left: px(draftCrop.x), top: px(draftCrop.y), width: px(draftCrop.width), height: px(draftCrop.height) }}
              >
                <span className="crop-box-size">{formatDimensions(draftCrop.width, draftCrop.height)}</span>
                {HANDLES.map((h) => (
                  <button
                    key={h}
                    type="button"
                    className={`crop-handle crop-handle-${h}`}
                    aria-label={t(`crop.handle.${h}`)}
                    onPointerDown={begin(h)}
                    data-handle={h}
                  />
                ))}
                <div
                  className={
                    (shown.height - (draftCrop.y + draftCrop.height)) * scale + Math.max(0, stage.height - shown.height * scale) / 2 < 40
                      ? "gif-crop-actions is-inside"
                      : "gif-crop-actions"
                  }
                >
                  <button type="button" className="button is-small" onClick={editor.closeTool}>
                    {t("gif.crop.cancel")}
                  </button>
                  <button type="button" className="button is-small is-primary" onClick={editor.applyCrop} data-action="apply-crop">
                    {t("gif.crop.confirm")}
                  </button>
                </div>
              </div>
            )}
            {comparing && (
              <span className="badge gif-stage-badge">
                {t("gif.stage.originalBadge")} · {formatDimensions(source.width, source.height)} · {formatBytes(clips[0].sizeBytes)}
              </span>
            )}
          </div>
        )}
      </div>
      <div className="gif-zoom" role="group">
        <button type="button" className="icon-button" aria-label={t("toolbar.zoomOut")} onClick={() => editor.setZoom(stepZoom(zoom, -1))}>
          <Minus size={14} />
        </button>
        <button
          type="button"
          className="button is-small"
          title={t("toolbar.fit")}
          onClick={() => editor.setZoom(null)}
          data-testid="gif-zoom"
        >
          {Math.round(scale * 100)}%
        </button>
        <button type="button" className="icon-button" aria-label={t("toolbar.zoomIn")} onClick={() => editor.setZoom(stepZoom(zoom, 1))}>
          <Plus size={14} />
        </button>
        {zoom !== null && (
          <button type="button" className="icon-button" aria-label={t("toolbar.fit")} onClick={() => editor.setZoom(null)}>
            <Scan size={14} />
          </button>
        )}
      </div>
    </div>
  );
}

function PreviewView({ jobs, t, scale }: { jobs: GifJobs; t: TranslateFn; scale: number }) {
  const { preview } = jobs;
  const done = preview.done;
  // A failed render is shown even over an earlier picture: that one no longer matches the settings.
  if (preview.status === "error") {
    return (
      <div className="gif-preview-state" data-testid="gif-preview-error">
        <strong>{t("gif.preview.failed")}</strong>
        <span>{preview.error}</span>
        <button type="button" className="button is-small" disabled={!jobs.canRender} onClick={() => void jobs.render()}>
          {t("gif.preview.refresh")}
        </button>
      </div>
    );
  }
  if (!done) {
    if (preview.status === "running")
      return (
        <div className="gif-preview-state">
          <Spinner />
          {t("gif.preview.rendering")}
        </div>
      );
    return (
      <div className="gif-preview-state">
        <span>{t("gif.preview.emptyHint")}</span>
        <button type="button" className="button is-small is-primary" disabled={!jobs.canRender} onClick={() => void jobs.render()}>
          {t("gif.preview.generate")}
        </button>
      </div>
    );
  }
  const { width, height, bytesOut } = done.result;
  return (
    <div className="gif-frame" style={{ width: `${width * scale}px`, height: `${height * scale}px` }}>
      <img
        src={done.url}
        alt=""
        draggable={false}
        style={{ width: "100%", height: "100%", imageRendering: scale > 2 ? "pixelated" : "auto" }}
        data-testid="gif-preview-image"
      />
      <span className="badge gif-stage-badge">
        {t("gif.stage.previewBadge")} · {formatBytes(bytesOut)}
        {preview.status === "running" ? ` · ${t("gif.preview.updating")}` : ""}
      </span>
      {preview.stale && preview.status !== "running" && (
        <div className="gif-stale">
          <span>{t("gif.preview.staleHint")}</span>
          <button type="button" className="button is-small" disabled={!jobs.canRender} onClick={() => void jobs.render()}>
            {t("gif.preview.refresh")}
          </button>
        </div>
      )}
    </div>
  );
}
