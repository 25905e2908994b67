// The options bar of the open tool, above the stage.
import type { ReactNode } from "react";
import { Select } from "../../components/Select";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatDimensions } from "../../lib/format";
import { Slider, Switch } from "../shared/controls";
import { NumberField } from "../crop/controls";
import { WholeField } from "./WholeField";
import { clampRect, largestBox, orient, orientedCrop, outputSize, storedCrop, type OrientationOp } from "./geometry";
import { effectiveOrder, type GifLoopMode, type GifPlaybackOrder, type GifResizeSpec } from "./model";
import { RATIOS, ratioAspect, type GifEditor } from "./useGifEditor";

const SIDE = { min: 1, max: 8192 };
const SPEEDS = [0.5, 0.75, 1, 1.25, 1.5, 2, 3];
const FPS = [10, 12, 15, 20, 24];
const EDGE_PRESETS = [480, 640, 800, 1080];

const Bar = ({ children, t, onReset }: { children: ReactNode; t: TranslateFn; onReset?: () => void }) => (
  <div className="gif-options" data-testid="gif-options">
    {children}
    {onReset && (
      <button type="button" className="button is-small gif-options-reset" onClick={onReset}>
        {t("gif.options.resetTool")}
      </button>
    )}
  </div>
);

export function ToolOptions({ editor, t }: { editor: GifEditor; t: TranslateFn }) {
  const { tool, params, source, oriented, doc } = editor;
  if (!tool || !doc || !source || !oriented || tool === "split") return null;
  const turn = (op: OrientationOp) => editor.setParams(orient(params, op));
  switch (tool) {
    case "crop":
      return <CropOptions editor={editor} t={t} />;
    case "trim":
      return <TrimOptions editor={editor} t={t} />;
    case "rotate":
      return (
        <Bar t={t} onReset={() => turn("resetRotation")}>
          <button type="button" className="button is-small" onClick={() => turn("left")}>
            {t("gif.transform.rotateLeftShort")}
          </button>
          <button type="button" className="button is-small" onClick={() => turn("right")} data-action="rotate-right">
            {t("gif.transform.rotateRightShort")}
          </button>
          <button type="button" className="button is-small" onClick={() => turn("half")}>
            180°
          </button>
          <span className="gif-options-value">{params.rotateDeg}°</span>
        </Bar>
      );
    case "flip":
      return (
        <Bar t={t} onReset={() => turn("resetFlip")}>
          <button type="button" className="button is-small" aria-pressed={params.flipH} onClick={() => turn("flipH")}>
            {t("gif.transform.flipH")}
          </button>
          <button type="button" className="button is-small" onClick={() => turn("flipV")}>
            {t("gif.transform.flipV")}
          </button>
        </Bar>
      );
    case "resize":
      return <ResizeOptions editor={editor} t={t} />;
    case "speed":
      return <SpeedOptions editor={editor} t={t} />;
    case "frames":
      return <FramesOptions editor={editor} t={t} />;
    case "merge":
      return (
        <Bar t={t}>
          <button type="button" className="button is-small" onClick={() => void editor.pickMerge()}>
            {t("gif.merge.addButton")}
          </button>
          <span className="gif-options-value" data-testid="gif-merge-summary">
            {t("gif.merge.summary", { clips: editor.clips.length, frames: doc.frameCount, size: formatDimensions(doc.width, doc.height) })}
          </span>
          <span className="field-hint">{t("gif.merge.reorderHint")}</span>
          {editor.clips.length > 1 && (
            <button type="button" className="button is-small" onClick={() => editor.setClips(editor.clips.slice(0, 1))}>
              {t("gif.merge.keepFirstOnly")}
            </button>
          )}
        </Bar>
      );
  }
}

function CropOptions({ editor, t }: { editor: GifEditor; t: TranslateFn }) {
  const { draftCrop, oriented, source, params } = editor;
  if (!draftCrop || !oriented || !source) return null;
  const whole = storedCrop(draftCrop, source, params.rotateDeg, params.flipH) === null;
  const field = (change: Partial<typeof draftCrop>) => editor.setDraftCrop(clampRect({ ...draftCrop, ...change }, oriented));
  return (
    <Bar t={t}>
      <div className="button-row" role="group">
        {RATIOS.map((id) => (
          <button
            key={id}
            type="button"
            className="button is-small"
            aria-pressed={editor.ratio === id}
            data-ratio={id}
            onClick={() => {
              editor.setRatio(id);
              const aspect = ratioAspect(id, oriented);
              if (aspect !== null) editor.setDraftCrop(largestBox(aspect, oriented));
            }}
          >
            {id === "free" ? t("gif.crop.free") : id === "original" ? t("gif.crop.original") : id}
          </button>
        ))}
      </div>
      <NumberField
        id="gif-crop-x"
        label="X"
        prefix="X"
        value={draftCrop.x}
        range={{ min: 0, max: oriented.width - 1 }}
        onChange={(x) => field({ x })}
      />
      <NumberField
        id="gif-crop-y"
        label="Y"
        prefix="Y"
        value={draftCrop.y}
        range={{ min: 0, max: oriented.height - 1 }}
        onChange={(y) => field({ y })}
      />
      <NumberField
        id="gif-crop-w"
        label="W"
        prefix="W"
        value={draftCrop.width}
        range={{ min: 1, max: oriented.width - draftCrop.x }}
        onChange={(width) => field({ width })}
      />
      <NumberField
        id="gif-crop-h"
        label="H"
        prefix="H"
        value={draftCrop.height}
        range={{ min: 1, max: oriented.height - draftCrop.y }}
        onChange={(height) => field({ height })}
      />
      {!whole && (
        <button
          type="button"
          className="button is-small"
          onClick={() => editor.setDraftCrop(orientedCrop(null, source, params.rotateDeg, params.flipH))}
        >
          {t("gif.crop.reset")}
        </button>
      )}
    </Bar>
  );
}

function TrimOptions({ editor, t }: { editor: GifEditor; t: TranslateFn }) {
  const { draftTrim, doc, frame } = editor;
  if (!draftTrim || !doc) return null;
  const one = doc.frameCount <= 1;
  const whole = Math.min(draftTrim.start, draftTrim.end) === 0 && Math.max(draftTrim.start, draftTrim.end) === doc.frameCount - 1;
  return (
    <Bar t={t}>
      <span className="gif-options-value" data-testid="gif-trim-range">
        #{draftTrim.start + 1} – #{draftTrim.end + 1}
      </span>
      <button
        type="button"
        className="button is-small"
        disabled={one}
        onClick={() => editor.setDraftTrim({ ...draftTrim, start: Math.min(frame, draftTrim.end) })}
      >
        {t("gif.trim.setStart")}
      </button>
      <button
        type="button"
        className="button is-small"
        disabled={one}
        onClick={() => editor.setDraftTrim({ ...draftTrim, end: Math.max(frame, draftTrim.start) })}
      >
        {t("gif.trim.setEnd")}
      </button>
      <span className="field-hint">{t("gif.trim.hint")}</span>
      {!whole && (
        <button type="button" className="button is-small" onClick={() => editor.setDraftTrim({ start: 0, end: doc.frameCount - 1 })}>
          {t("gif.timeline.resetTrim")}
        </button>
      )}
      <button type="button" className="button is-small" onClick={editor.closeTool}>
        {t("gif.crop.cancel")}
      </button>
      <button type="button" className="button is-small is-primary" onClick={editor.applyTrim} data-action="apply-trim">
        {t("gif.trim.confirm")}
      </button>
    </Bar>
  );
}

function ResizeOptions({ editor, t }: { editor: GifEditor; t: TranslateFn }) {
  const { params, source } = editor;
  if (!source) return null;
  const base = orientedCrop(params.crop, source, params.rotateDeg, params.flipH);
  const aspect = base.width / base.height;
  const r = params.resize;
  const set = (resize: GifResizeSpec) => editor.setParams({ resize });
  const choose = (mode: GifResizeSpec["mode"]) =>
    set(
      mode === "width"
        ? { mode, width: Math.min(base.width, 640) }
        : mode === "height"
          ? { mode, height: Math.min(base.height, 480) }
          : mode === "maxEdge"
            ? { mode, maxEdge: Math.min(Math.max(base.width, base.height), 800) }
            : mode === "exact"
              ? { mode, width: base.width, height: base.height }
              : { mode: "none" },
    );
  const side = (v: number) => Math.min(SIDE.max, Math.max(SIDE.min, Math.round(v)));
  const out = outputSize(params, source);
  const [lock, setLock] = [editor.resizeLock, editor.setResizeLock];
  return (
    <Bar t={t} onReset={() => set({ mode: "none" })}>
      <Select
        id="gif-resize-mode"
        ariaLabel={t("gif.tool.resize")}
        value={r.mode}
        onChange={choose}
        options={(["none", "width", "height", "maxEdge", "exact"] as const).map((value) => ({
          value,
          label: t(`gif.resize.mode.${value}`),
        }))}
      />
      {r.mode === "width" && (
        <WholeField
          id="gif-resize-w"
          label="W"
          prefix="W"
          value={r.width}
          range={SIDE}
          fallback={1}
          onChange={(width) => set({ mode: "width", width })}
        />
      )}
      {r.mode === "height" && (
        <WholeField
          id="gif-resize-h"
          label="H"
          prefix="H"
          value={r.height}
          range={SIDE}
          fallback={1}
          onChange={(height) => set({ mode: "height", height })}
        />
      )}
      {r.mode === "maxEdge" && (
        <WholeField
          id="gif-resize-edge"
          label={t("gif.resize.mode.maxEdge")}
          value={r.maxEdge}
          range={SIDE}
          fallback={1}
          onChange={(maxEdge) => set({ mode: "maxEdge", maxEdge })}
        />
      )}
      {(r.mode === "width" || r.mode === "maxEdge") &&
        EDGE_PRESETS.map((v) => (
          <button
            key={v}
            type="button"
            className="button is-small"
            onClick={() => set(r.mode === "width" ? { mode: "width", width: v } : { mode: "maxEdge", maxEdge: v })}
          >
            {v}
          </button>
        ))}
      {r.mode === "exact" && (
        <>
          <WholeField
            id="gif-resize-ew"
            label="W"
            prefix="W"
            value={r.width}
            range={SIDE}
            fallback={1}
            onChange={(width) => set({ mode: "exact", width, height: lock ? side(width / aspect) : r.height })}
          />
          <WholeField
            id="gif-resize-eh"
            label="H"
            prefix="H"
            value={r.height}
            range={SIDE}
            fallback={1}
            onChange={(height) => set({ mode: "exact", height, width: lock ? side(height * aspect) : r.width })}
          />
          <label className="field-row-inline" htmlFor="gif-resize-lock">
            {t("gif.resize.lockAspect")}
            <Switch id="gif-resize-lock" label={t("gif.resize.lockAspect")} checked={lock} onChange={setLock} />
          </label>
        </>
      )}
      <span className="gif-options-value">→ {formatDimensions(out.width, out.height)}</span>
    </Bar>
  );
}

function SpeedOptions({ editor, t }: { editor: GifEditor; t: TranslateFn }) {
  const { params, doc, plan } = editor;
  const order = effectiveOrder(params);
  const n = doc?.frameCount ?? 0;
  const setOrder = (next: GifPlaybackOrder) => {
    const playbackOrder = order === next ? "forward" : next;
    editor.setParams({ playbackOrder, reverse: playbackOrder === "reverse" });
  };
  return (
    <Bar t={t} onReset={() => editor.setParams({ speed: 1, playbackOrder: "forward", reverse: false })}>
      {SPEEDS.map((s) => (
        <button
          key={s}
          type="button"
          className="button is-small"
          aria-pressed={Math.abs(params.speed - s) < 0.01}
          onClick={() => editor.setParams({ speed: s })}
          data-speed={s}
        >
          {s}×
        </button>
      ))}
      <div className="gif-options-slider" onPointerDown={editor.beginDrag} onPointerUp={editor.endDrag}>
        <Slider
          id="gif-speed"
          label={t("gif.tool.speed")}
          min={0.25}
          max={4}
          step={0.05}
          value={params.speed}
          onChange={(v) => editor.live((s) => ({ ...s, params: { ...s.params, speed: Math.round(v * 100) / 100 } }))}
        />
      </div>
      <button
        type="button"
        className="button is-small"
        aria-pressed={order === "reverse"}
        disabled={n <= 1}
        onClick={() => setOrder("reverse")}
      >
        {t("gif.playback.reverse")}
      </button>
      <button
        type="button"
        className="button is-small"
        aria-pressed={order === "pingPong"}
        disabled={n < 3}
        onClick={() => setOrder("pingPong")}
      >
        {t("gif.playback.pingpong")}
      </button>
      {plan.dropped > 0 && (
        <span className="badge is-muted" title={t("gif.speed.minDelayNotice", { count: plan.dropped })} data-testid="gif-dropped">
          -{plan.dropped}f
        </span>
      )}
    </Bar>
  );
}

function FramesOptions({ editor, t }: { editor: GifEditor; t: TranslateFn }) {
  const { params } = editor;
  const loop = params.loopMode;
  const setLoop = (kind: GifLoopMode["kind"]) =>
    editor.setParams({ loopMode: kind === "count" ? { kind, times: 3 } : ({ kind } as GifLoopMode) });
  return (
    <Bar t={t} onReset={() => editor.setParams({ frameSkip: 1, maxFps: null, loopMode: { kind: "keep" } })}>
      <span className="field-label">{t("gif.frameSkip.label")}</span>
      <Select
        id="gif-skip"
        ariaLabel={t("gif.frameSkip.label")}
        value={String(params.frameSkip)}
        onChange={(v) => editor.setParams({ frameSkip: Number(v) })}
        options={["1", "2", "3", "4"].map((value) => ({ value, label: t(`gif.frameSkip.opt.${value}`) }))}
      />
      <span className="field-label">{t("gif.maxFps.label")}</span>
      <Select
        id="gif-fps"
        ariaLabel={t("gif.maxFps.label")}
        value={params.maxFps === null ? "none" : String(params.maxFps)}
        onChange={(v) => editor.setParams({ maxFps: v === "none" ? null : Number(v) })}
        options={[{ value: "none", label: t("gif.maxFps.unlimited") }, ...FPS.map((f) => ({ value: String(f), label: `${f} fps` }))]}
      />
      <span className="field-label">{t("gif.loop.label")}</span>
      <Select
        id="gif-loop"
        ariaLabel={t("gif.loop.label")}
        value={loop.kind}
        onChange={setLoop}
        options={(["keep", "forever", "once", "count"] as const).map((value) => ({ value, label: t(`gif.loop.${value}`) }))}
      />
      {loop.kind === "count" && (
        <WholeField
          id="gif-loop-times"
          label={t("gif.loop.count")}
          value={loop.times}
          range={{ min: 2, max: 10 }}
          fallback={2}
          onChange={(times) => editor.setParams({ loopMode: { kind: "count", times } })}
        />
      )}
    </Bar>
  );
}
