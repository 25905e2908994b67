// The stage: the preview canvas at the stage's size, redrawn on every change, where a device is
// dragged to move it.
import clsx from "clsx";
import { isNetworkFailure } from "../../lib/problems";
import { useEffect, useMemo, useRef, useState, type MouseEvent as ReactMouseEvent, type PointerEvent as ReactPointerEvent } from "react";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { canvasDimensionsForPreset } from "../../mockup/layout";
import type { Placement } from "../../mockup/layout";
import { drawScene, slotPlacement, type PreviewScene } from "../../mockup/preview";
import { crossFade, useFlipSpin, useSpringFraming } from "./motion";
import { withDetectedInsets } from "./notch";
import { ZOOM_LEVELS, cornerScale, dragOffset, panStep, previewLongSide } from "./stageMath";
import { findVariant, rotateCcw, type MockupState } from "./state";

// The preview canvas: the scene at the stage's resolution, redrawn on every change.
export function Stage({
  state,
  t,
  active,
  busy,
  onOpenSlot,
}: {
  state: MockupState;
  t: TranslateFn;
  active: boolean;
  busy: boolean;
  onOpenSlot: (slot: number) => void;
}) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const { width, height } = canvasDimensionsForPreset(state.canvasPreset, 1);
  // The stage's size: the preview is fitted into it again when the window changes.
  const [stageSize, setStageSize] = useState(0);
  useEffect(() => {
    const stage = canvasRef.current?.parentElement?.parentElement;
    if (!stage) return;
    const observer = new ResizeObserver(() => setStageSize(stage.clientWidth * 10000 + stage.clientHeight));
    observer.observe(stage);
    return () => observer.disconnect();
  }, []);
  // The canvas shown fitted into the stage, times the zoom; the overlays use the same size.
  const [zoom, setZoom] = useState<number>(1);
  const [display, setDisplay] = useState({ w: 0, h: 0 });
  useEffect(() => {
    const stage = canvasRef.current?.parentElement?.parentElement;
    // The stage less its 56 x 88 margins (the upper one holds the stage tools), at least 120 a side.
    const room = { w: Math.max(120, (stage?.clientWidth ?? 800) - 56), h: Math.max(120, (stage?.clientHeight ?? 600) - 88) };
    const fit = Math.min(room.w / width, room.h / height) * zoom;
    setDisplay({ w: Math.round(width * fit), h: Math.round(height * fit) });
  }, [width, height, stageSize, zoom]);
  // A drag follows the pointer at once and draws at a lighter resolution.
  const [dragging, setDragging] = useState(false);
  const scrubbing = useSliderScrub();
  const framed = useSpringFraming(state.slots, dragging);
  const placedScene: PreviewScene | null = useMemo(() => {
    if (framed.length === 0) return null;
    return {
      width,
      height,
      background: state.background,
      backgroundImage: state.backgroundImage,
      shadow: state.shadow,
      slots: framed.map((slot) => {
        const images = slot.device.kind === "raster" ? state.frames[`${slot.device.deviceId}/${slot.device.variantId}`] : undefined;
        const rotated = slot.device.kind === "raster" && slot.device.rotated;
        const frame = images ? (rotated ? rotateCcw(images.frame) : images.frame) : null;
        return {
          device: slot.device,
          settings: slot.settings,
          zIndex: slot.zIndex,
          screenshot: slot.shot,
          variant: withDetectedInsets(findVariant(state.devices, slot.device), frame),
          frame,
          maskAlpha: images ? (rotated ? rotateCcw(images.maskAlpha) : images.maskAlpha) : null,
          wallpaper: slot.settings.screenBackground.imagePath ? (state.wallpapers[slot.settings.screenBackground.imagePath] ?? null) : null,
        };
      }),
    };
  }, [framed, state.devices, state.frames, state.wallpapers, state.background, state.backgroundImage, state.shadow, width, height]);
  // A flipped device spins into its new orientation.
  const spins = useFlipSpin(
    placedScene
      ? placedScene.slots.map((slot, i) => ({
          id: framed[i].id,
          ...slotPlacement(placedScene, slot),
          device: slot.device.kind === "raster" ? `${slot.device.deviceId}|${framed[i].item?.url ?? ""}` : null,
        }))
      : [],
  );
  const scene = useMemo(
    () =>
      placedScene && spins.some(Boolean)
        ? { ...placedScene, slots: placedScene.slots.map((slot, i) => ({ ...slot, spin: spins[i] })) }
        : placedScene,
    [placedScene, spins],
  );
  // Background and device changes cross-fade from what was shown before.
  const coverRef = useRef<HTMLCanvasElement>(null);
  const shownLook = useRef({ background: state.background, devices: "" });
  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas || !scene) return;
    if (!display.w) return;
    const devices = scene.slots.map((slot) => JSON.stringify(slot.device)).join("|");
    const look = shownLook.current;
    const spinning = scene.slots.some((slot) => slot.spin);
    if (look.devices && look.devices !== devices && !spinning) crossFade(canvas, coverRef.current, 240);
    else if (look.devices && look.background !== scene.background) crossFade(canvas, coverRef.current, 260);
    shownLook.current = { background: scene.background, devices };
    const long = previewLongSide(Math.max(display.w, display.h), window.devicePixelRatio, dragging || scrubbing);
    canvas.width = Math.round((long * width) / Math.max(width, height));
    canvas.height = Math.round((long * height) / Math.max(width, height));
    try {
      drawScene(canvas, scene);
      delete canvas.dataset.error;
    } catch (error) {
      // A preview that cannot be drawn leaves the workspace usable; the export does not depend on it.
      canvas.dataset.error = String(error);
    }
  }, [scene, width, height, display, dragging, scrubbing]);

  const [panMode, setPanMode] = useState(false);
  const [guides, setGuides] = useState({ x: false, y: false });
  const selected = state.slots[state.selected] ?? null;
  const pannable = !!selected && (selected.settings.screenFit === "cover" || selected.settings.screenFit === "window");
  useEffect(() => {
    if (!pannable) setPanMode(false);
  }, [pannable]);
  // Escape belongs to the tool on show: another tool's Escape leaves this selection alone.
  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || !state.slots.length) return;
      if (panMode) setPanMode(false);
      else if (state.mode === "multi") state.setSelected(-1);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [active, panMode, state]);

  const toCanvas = (event: { clientX: number; clientY: number }, rect: DOMRect) => ({
    x: ((event.clientX - rect.left) / rect.width) * width,
    y: ((event.clientY - rect.top) / rect.height) * height,
  });
  const hitSlot = (event: ReactPointerEvent | ReactMouseEvent, rect: DOMRect) => {
    if (!scene) return -1;
    const c = toCanvas(event, rect);
    const order = scene.slots.map((slot, index) => ({ slot, index })).sort((a, b) => b.slot.zIndex - a.slot.zIndex);
    return (
      order.find(({ slot }) => {
        const p = slotPlacement(scene, slot);
        return c.x >= p.x && c.x <= p.x + p.width && c.y >= p.y && c.y <= p.y + p.height;
      })?.index ?? -1
    );
  };
  // The selected device's rectangle and its screen's size in display pixels.
  const placed = scene && state.selected >= 0 && scene.slots[state.selected] ? slotPlacement(scene, scene.slots[state.selected]) : null;
  const screenSize = () => {
    const slot = scene?.slots[state.selected];
    if (!slot || !placed) return { w: 0, h: 0 };
    const k = display.w / width;
    const v = slot.variant;
    return v
      ? { w: (placed.width * v.screen.width * k) / v.frameSize.width, h: (placed.height * v.screen.height * k) / v.frameSize.height }
      : { w: placed.width * k, h: placed.height * k };
  };

  type Drag = { kind: "move" | "pan" | "scale"; x: number; y: number; a: number; b: number; distance: number; scale: number };
  const drag = useRef<Drag | null>(null);
  // Nothing on the stage changes while an export or copy runs.
  const onPointerDown = (event: ReactPointerEvent<HTMLCanvasElement>) => {
    if (busy) return;
    const index = hitSlot(event, event.currentTarget.getBoundingClientRect());
    if (index < 0) return;
    if (index !== state.selected) setPanMode(false);
    state.setSelected(index);
    const s = state.slots[index].settings;
    const panning = panMode && index === state.selected;
    drag.current = {
      kind: panning ? "pan" : "move",
      x: event.clientX,
      y: event.clientY,
      distance: 0,
      scale: s.deviceScale,
      a: panning ? s.screenPanX : s.offsetX,
      b: panning ? s.screenPanY : s.offsetY,
    };
    capture(event);
    setDragging(true);
  };
  const onHandleDown = (event: ReactPointerEvent<HTMLSpanElement>) => {
    if (!placed || busy) return;
    event.stopPropagation();
    const centre = centreOnScreen(placed);
    drag.current = {
      kind: "scale",
      x: centre.x,
      y: centre.y,
      a: 0,
      b: 0,
      scale: state.settings.deviceScale,
      distance: Math.hypot(event.clientX - centre.x, event.clientY - centre.y),
    };
    capture(event);
    setDragging(true);
  };
  const centreOnScreen = (p: Placement) => {
    const rect = canvasRef.current!.getBoundingClientRect();
    return { x: rect.left + ((p.x + p.width / 2) / width) * rect.width, y: rect.top + ((p.y + p.height / 2) / height) * rect.height };
  };
  const onPointerMove = (event: ReactPointerEvent) => {
    const d = drag.current;
    if (!d) return;
    if (d.kind === "scale") {
      state.setSettings({ deviceScale: cornerScale(d.scale, d.distance, Math.hypot(event.clientX - d.x, event.clientY - d.y)) });
      return;
    }
    if (d.kind === "pan") {
      const scr = screenSize(),
        fit = state.settings.screenFit;
      state.setSettings({
        screenPanX: panStep(d.a, event.clientX - d.x, scr.w, fit),
        screenPanY: panStep(d.b, event.clientY - d.y, scr.h, fit),
      });
      return;
    }
    const x = dragOffset(d.a, (event.clientX - d.x) / display.w),
      y = dragOffset(d.b, (event.clientY - d.y) / display.h);
    setGuides({ x: x.snapped, y: y.snapped });
    state.setSettings({ offsetX: x.value, offsetY: y.value });
  };
  const onPointerUp = () => {
    drag.current = null;
    setDragging(false);
    setGuides({ x: false, y: false });
  };
  // A double click pans an image that overflows its screen, or opens a file into an empty slot.
  const onDoubleClick = (event: ReactMouseEvent<HTMLCanvasElement>) => {
    if (busy) return;
    const index = hitSlot(event, event.currentTarget.getBoundingClientRect());
    if (index < 0) return;
    if (!state.slots[index].item) onOpenSlot(index);
    else if (["cover", "window"].includes(state.slots[index].settings.screenFit)) setPanMode(!panMode);
  };

  const key = state.device?.kind === "raster" ? `${state.device.deviceId}/${state.device.variantId}` : null;
  const error = key && key in state.assetErrors ? (state.assetErrors[key] ?? t("mockup.frame.unavailable")) : undefined;
  const k = display.w / width;
  const label = [
    `${width * state.exportScale} × ${height * state.exportScale}`,
    state.exportScale > 1 ? `${state.exportScale}×` : null,
    state.mode === "multi" && state.selected >= 0 ? `#${state.selected + 1}` : null,
    deviceLabel(state, t),
  ]
    .filter(Boolean)
    .join(" · ");
  return (
    <div className={clsx("mockup-stage", state.background.mode === "transparent" && "is-checkered", zoom > 1 && "is-zoomed")}>
      <div className="mockup-canvas-wrap" style={{ width: display.w, height: display.h }}>
        <canvas
          ref={canvasRef}
          id="mockup-preview"
          className={clsx("mockup-canvas", panMode && "is-panning")}
          style={{ width: display.w, height: display.h }}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={onPointerUp}
          onPointerCancel={onPointerUp}
          onDoubleClick={onDoubleClick}
          data-canvas-width={width}
          data-canvas-height={height}
          data-pan-mode={panMode || undefined}
        />
        <canvas ref={coverRef} className="mockup-fade" aria-hidden style={{ width: display.w, height: display.h }} />
        {guides.x && <span className="mockup-guide is-vertical" />}
        {guides.y && <span className="mockup-guide is-horizontal" />}
        {placed && !panMode && (
          <span
            className="mockup-selection"
            style={{ left: placed.x * k, top: placed.y * k, width: placed.width * k, height: placed.height * k }}
          >
            {(["nw", "ne", "sw", "se"] as const).map((corner) => (
              <span
                key={corner}
                className={`mockup-handle is-${corner}`}
                data-handle={corner}
                onPointerDown={onHandleDown}
                onPointerMove={onPointerMove}
                onPointerUp={onPointerUp}
                onPointerCancel={onPointerUp}
              />
            ))}
          </span>
        )}
      </div>
      <div className="mockup-stage-tools">
        <span className="field-hint" data-testid="stage-label">
          {label}
        </span>
        {pannable && (
          <button
            type="button"
            className={clsx("button is-small", panMode && "is-active")}
            data-action="pan"
            disabled={busy}
            onClick={() => setPanMode(!panMode)}
          >
            {panMode ? t("mockup.pan.done") : t("mockup.pan.start")}
          </button>
        )}
        {state.hasCustomFraming && (
          <button type="button" className="button is-small" data-action="reset-framing" disabled={busy} onClick={state.resetFraming}>
            {t("mockup.reset")}
          </button>
        )}
        <div className="mockup-chip-grid" role="group">
          {ZOOM_LEVELS.map((z, i) => (
            <button
              key={z}
              type="button"
              data-zoom={z}
              disabled={busy}
              className={clsx("button is-small", zoom === z && "is-active")}
              onClick={() => setZoom(z)}
            >
              {i === 0 ? t("mockup.zoom.fit") : i === 1 ? "1.5×" : "2×"}
            </button>
          ))}
        </div>
      </div>
      {key && state.loadingKey === key && <p className="mockup-stage-note">{t("mockup.frame.loading")}</p>}
      {error &&
        (isNetworkFailure(error) ? (
          <FrameOffline state={state} t={t} detail={error} />
        ) : (
          <p className="mockup-stage-note is-error">{error}</p>
        ))}
    </div>
  );
}

// True while a slider of the settings panel is held, so the preview redraws lighter meanwhile.
function useSliderScrub(): boolean {
  const [held, setHeld] = useState(false);
  useEffect(() => {
    const down = (event: PointerEvent) => {
      if (event.target instanceof Element && event.target.closest(".mockup-settings .slider")) setHeld(true);
    };
    const up = () => setHeld(false);
    window.addEventListener("pointerdown", down, true);
    window.addEventListener("pointerup", up, true);
    window.addEventListener("pointercancel", up, true);
    return () => {
      window.removeEventListener("pointerdown", down, true);
      window.removeEventListener("pointerup", up, true);
      window.removeEventListener("pointercancel", up, true);
    };
  }, []);
  return held;
}

// Keeps the pointer's moves coming while it is outside the element (a synthetic pointer has none).
function capture(event: ReactPointerEvent<Element>) {
  try {
    event.currentTarget.setPointerCapture(event.pointerId);
  } catch {
    // nothing to capture
  }
}

// The chosen device's frame could not be downloaded: say so, name it, and offer the frames that
// need none; the screenshot stays on the stage.
function FrameOffline({ state, t, detail }: { state: MockupState; t: TranslateFn; detail: string }) {
  return (
    <div className="mockup-stage-note is-error" data-testid="frame-offline" role="status">
      <p>
        {t("problem.frameOffline", { device: deviceLabel(state, t) })} {t("problem.offline")}
      </p>
      <div className="mockup-stage-note-actions">
        <span>{t("problem.frameChoose")}</span>
        <button type="button" className="button is-small" data-category="browser" onClick={() => state.chooseCategory("browser")}>
          {t("mockup.category.browser")}
        </button>
        <button type="button" className="button is-small" data-category="none" onClick={() => state.chooseCategory("none")}>
          {t("mockup.category.none")}
        </button>
        <button type="button" className="button is-small" data-action="retry-frame" onClick={state.forgetAssetErrors}>
          {t("problem.retry")}
        </button>
      </div>
      <p className="mockup-stage-note-detail">{detail}</p>
    </div>
  );
}

function deviceLabel(state: MockupState, t: TranslateFn): string {
  const d = state.device;
  if (!d) return "";
  if (d.kind === "procedural") return d.shell === "card-plain" ? t("mockup.category.none") : t(`mockup.shell.${d.shell}`);
  return state.devices.find((x) => x.id === d.deviceId)?.displayName ?? "";
}
