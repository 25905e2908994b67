// The timeline: clip chips (reordered by dragging or with Left and Right on the grip), the
// playback controls with the times, and the track with ticks, clip bounds, trim and playhead.
import clsx from "clsx";
import { useRef, type KeyboardEvent, type PointerEvent } from "react";
import { ChevronLeft, ChevronRight, GripVertical, Pause, Play, Plus, X } from "lucide-react";
import { Tip } from "../../components/Tip";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatDimensions } from "../../lib/format";
import { clipStarts } from "./clips";
import { formatDuration, formatTimeline } from "./timing";
import type { GifEditor } from "./useGifEditor";

export function Timeline({ editor, t }: { editor: GifEditor; t: TranslateFn }) {
  const { doc, clips, frame, playing, plan, tool, busy, stageMode, params, draftTrim } = editor;
  const track = useRef<HTMLDivElement | null>(null);
  const seeking = useRef<{ pointer: number; handle: "seek" | "start" | "end" } | null>(null);
  if (!doc) return null;
  const n = doc.frameCount;
  const off = busy || stageMode === "preview";
  const trim = tool === "trim" && draftTrim ? draftTrim : { start: params.trimStart, end: params.trimEnd };
  const lo = Math.min(trim.start, trim.end);
  const hi = Math.max(trim.start, trim.end);
  const delays = doc.frameDelaysCs;
  const before = delays.slice(0, frame).reduce((s, d) => s + d, 0) * 10;
  const total = delays.reduce((s, d) => s + d, 0) * 10;
  const at = (i: number) => `${n > 1 ? (i / (n - 1)) * 100 : 0}%`;
  const tick = Math.ceil(n / 40);
  const starts = clipStarts(clips);
  const strip = tool === "merge" || clips.length > 1;
  const playLabel = `${t(playing ? "gif.timeline.pause" : "gif.timeline.play")} (${t("keys.space")})`;
  const prevLabel = `${t("gif.timeline.prevFrame")} (←)`;
  const nextLabel = `${t("gif.timeline.nextFrame")} (→)`;

  const frameAt = (clientX: number) => {
    const rect = track.current!.getBoundingClientRect();
    const fraction = Math.min(1, Math.max(0, (clientX - rect.left) / Math.max(1, rect.width)));
    return Math.round(fraction * (n - 1));
  };
  const apply = (handle: "seek" | "start" | "end", index: number) => {
    if (handle === "start") editor.setDraftTrim({ start: Math.min(index, hi), end: hi });
    if (handle === "end") editor.setDraftTrim({ start: lo, end: Math.max(index, lo) });
    editor.seek(index);
  };
  const down = (handle: "seek" | "start" | "end") => (event: PointerEvent) => {
    if (off || event.button !== 0) return;
    event.stopPropagation();
    track.current?.setPointerCapture(event.pointerId);
    seeking.current = { pointer: event.pointerId, handle };
    apply(handle, handle === "seek" ? frameAt(event.clientX) : frameAt(event.clientX));
  };
  const move = (event: PointerEvent) => {
    if (seeking.current?.pointer === event.pointerId) apply(seeking.current.handle, frameAt(event.clientX));
  };
  const up = (event: PointerEvent) => {
    if (seeking.current?.pointer === event.pointerId) seeking.current = null;
  };

  return (
    <div className={clsx("gif-timeline", off && "is-inactive", strip && "has-clips")} data-testid="gif-timeline">
      {strip && <ClipStrip editor={editor} t={t} starts={starts} />}
      <div className="gif-timeline-controls">
        <Tip label={playLabel}>
          <button
            type="button"
            className="icon-button"
            disabled={off || n <= 1}
            onClick={() => editor.setPlaying(!playing)}
            aria-label={playLabel}
            data-action="play"
          >
            {playing ? <Pause size={15} /> : <Play size={15} />}
          </button>
        </Tip>
        <Tip label={prevLabel}>
          <button type="button" className="icon-button" disabled={off} onClick={() => editor.step(-1)} aria-label={prevLabel}>
            <ChevronLeft size={15} />
          </button>
        </Tip>
        <Tip label={nextLabel}>
          <button type="button" className="icon-button" disabled={off} onClick={() => editor.step(1)} aria-label={nextLabel}>
            <ChevronRight size={15} />
          </button>
        </Tip>
        <span className="gif-time" data-testid="gif-time">
          {formatTimeline(before)} / {formatTimeline(total)} · #{frame + 1}/{n}
        </span>
        <span className="gif-time-summary" data-testid="gif-selected-summary">
          {t("gif.timeline.selectedSummary", { start: lo + 1, end: hi + 1, frames: plan.count, duration: formatDuration(plan.durationMs) })}
        </span>
      </div>
      <div
        ref={track}
        className="gif-track"
        onPointerDown={down("seek")}
        onPointerMove={move}
        onPointerUp={up}
        onPointerCancel={up}
        data-testid="gif-track"
      >
        {Array.from({ length: Math.ceil(n / tick) }, (_, i) => (
          <span key={i} className="gif-tick" style={{ left: at(i * tick) }} />
        ))}
        {starts.slice(1).map((s) => (
          <span key={s} className="gif-clip-bound" style={{ left: at(s) }} />
        ))}
        <span className="gif-dim" style={{ left: 0, width: at(lo) }} />
        <span className="gif-dim" style={{ left: at(hi), right: 0 }} />
        <span className="gif-playhead" style={{ left: at(frame) }} />
        {tool === "trim" && (
          <>
            <button
              type="button"
              className="gif-trim-handle"
              style={{ left: at(lo) }}
              aria-label={t("gif.timeline.trimStart")}
              onPointerDown={down("start")}
              data-handle="trim-start"
            />
            <button
              type="button"
              className="gif-trim-handle"
              style={{ left: at(hi) }}
              aria-label={t("gif.timeline.trimEnd")}
              onPointerDown={down("end")}
              data-handle="trim-end"
            />
          </>
        )}
      </div>
    </div>
  );
}

function ClipStrip({ editor, t, starts }: { editor: GifEditor; t: TranslateFn; starts: number[] }) {
  const { clips, busy } = editor;
  const strip = useRef<HTMLDivElement | null>(null);
  const drag = useRef<{ pointer: number; id: string } | null>(null);
  const base = clips[0];
  const moveClip = (from: number, to: number, mode: "commit" | "live") => {
    if (to < 0 || to >= clips.length || from === to) return;
    const next = [...clips];
    const [moved] = next.splice(from, 1);
    next.splice(to, 0, moved);
    editor.setClips(next, mode);
  };
  const key = (index: number) => (event: KeyboardEvent) => {
    if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
    event.preventDefault();
    event.stopPropagation();
    moveClip(index, index + (event.key === "ArrowLeft" ? -1 : 1), "commit");
  };
  const down = (id: string) => (event: PointerEvent) => {
    if (busy || event.button !== 0 || clips.length < 2) return;
    (event.currentTarget as HTMLElement).setPointerCapture(event.pointerId);
    drag.current = { pointer: event.pointerId, id };
    editor.beginDrag();
  };
  const move = (event: PointerEvent) => {
    const d = drag.current;
    if (!d || d.pointer !== event.pointerId || !strip.current) return;
    const chips = [...strip.current.querySelectorAll<HTMLElement>("[data-clip-id]")];
    const target = chips.findIndex((chip) => {
      const r = chip.getBoundingClientRect();
      return event.clientX >= r.left && event.clientX < r.right;
    });
    const from = clips.findIndex((c) => c.id === d.id);
    if (target >= 0 && target !== from) moveClip(from, target, "live");
  };
  const up = (event: PointerEvent) => {
    if (drag.current?.pointer !== event.pointerId) return;
    drag.current = null;
    editor.endDrag();
  };
  return (
    <div ref={strip} className="gif-clips" onPointerMove={move} onPointerUp={up} onPointerCancel={up} data-testid="gif-clips">
      {clips.map((clip, i) => {
        const other = clip.width !== base.width || clip.height !== base.height;
        return (
          <div key={clip.id} className="gif-clip-chip" data-clip-id={clip.id} onClick={() => editor.seek(starts[i])}>
            <button
              type="button"
              className="gif-clip-grip"
              aria-label={clip.name}
              onKeyDown={key(i)}
              onPointerDown={down(clip.id)}
              disabled={busy}
            >
              <GripVertical size={12} />
            </button>
            <span className="gif-clip-number">{i + 1}</span>
            <span className="gif-clip-name" title={clip.name}>
              {clip.name}
            </span>
            <span className="gif-clip-frames">{clip.frameCount}f</span>
            {other && (
              <span
                className="badge is-muted"
                title={t("gif.merge.fitNotice", { base: formatDimensions(base.width, base.height) })}
                data-testid="gif-clip-size"
              >
                {formatDimensions(clip.width, clip.height)}
              </span>
            )}
            {clips.length > 1 && (
              <button
                type="button"
                className="icon-button is-small"
                aria-label={t("gif.merge.removeClip")}
                disabled={busy}
                onClick={(event) => {
                  event.stopPropagation();
                  editor.setClips(clips.filter((c) => c.id !== clip.id));
                }}
              >
                <X size={12} />
              </button>
            )}
          </div>
        );
      })}
      <button type="button" className="button is-small" disabled={busy} onClick={() => void editor.pickMerge()} data-action="add-clips">
        <Plus size={13} />
        {t("gif.merge.addButton")}
      </button>
    </div>
  );
}
