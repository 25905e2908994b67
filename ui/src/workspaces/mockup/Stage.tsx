// The stage: the preview canvas at the stage's size, redrawn on every change, where a device is
// dragged to move it.
import clsx from "clsx";
import { useEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { canvasDimensionsForPreset } from "../../mockup/layout";
import { drawScene, slotPlacement, type PreviewScene } from "../../mockup/preview";
import { findVariant, rotateCcw, type MockupState } from "./state";

// The preview canvas: the scene at the stage's resolution, redrawn on every change.
export function Stage({ state, t }: { state: MockupState; t: TranslateFn }) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const { width, height } = canvasDimensionsForPreset(state.canvasPreset, 1);
  // The stage's size: the preview is fitted into it again when the window changes.
  const [stageSize, setStageSize] = useState(0);
  useEffect(() => {
    const stage = canvasRef.current?.parentElement;
    if (!stage) return;
    const observer = new ResizeObserver(() => setStageSize(stage.clientWidth * 10000 + stage.clientHeight));
    observer.observe(stage);
    return () => observer.disconnect();
  }, []);
  const scene: PreviewScene | null = useMemo(() => {
    if (state.slots.length === 0) return null;
    return {
      width, height, background: state.background, backgroundImage: state.backgroundImage, shadow: state.shadow,
      slots: state.slots.map((slot) => {
        const variant = findVariant(state.devices, slot.device);
        const images = slot.device.kind === "raster" ? state.frames[`${slot.device.deviceId}/${slot.device.variantId}`] : undefined;
        const rotated = slot.device.kind === "raster" && slot.device.rotated;
        return {
          device: slot.device, settings: slot.settings, zIndex: slot.zIndex, screenshot: slot.shot, variant,
          frame: images ? (rotated ? rotateCcw(images.frame) : images.frame) : null,
          maskAlpha: images ? (rotated ? rotateCcw(images.maskAlpha) : images.maskAlpha) : null,
        };
      }),
    };
  }, [state.slots, state.devices, state.frames, state.background, state.backgroundImage, state.shadow, width, height]);
  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas || !scene) return;
    // Fitted into the stage less its margins; drawn at the displayed size times the pixel ratio.
    const stage = canvas.parentElement;
    const fit = Math.max(120, Math.min(((stage?.clientWidth ?? 800) - 88) / width, ((stage?.clientHeight ?? 600) - 56) / height) * Math.max(width, height));
    canvas.style.width = `${Math.round((fit * width) / Math.max(width, height))}px`;
    canvas.style.height = `${Math.round((fit * height) / Math.max(width, height))}px`;
    const long = Math.min(3840, Math.max(640, fit * Math.min(Math.max(window.devicePixelRatio || 1, 1), 3)));
    canvas.width = Math.round((long * width) / Math.max(width, height));
    canvas.height = Math.round((long * height) / Math.max(width, height));
    try {
      drawScene(canvas, scene);
      delete canvas.dataset.error;
    } catch (error) {
      // A preview that cannot be drawn leaves the workspace usable; the export does not depend on it.
      canvas.dataset.error = String(error);
    }
  }, [scene, width, height, stageSize]);

  // Dragging a device moves it: offsets follow the pointer over the displayed canvas, snapping
  // to the centre line when close to it.
  const drag = useRef<{ index: number; x: number; y: number; ox: number; oy: number } | null>(null);
  const onPointerDown = (event: ReactPointerEvent<HTMLCanvasElement>) => {
    if (!scene) return;
    const rect = event.currentTarget.getBoundingClientRect();
    const cx = ((event.clientX - rect.left) / rect.width) * width, cy = ((event.clientY - rect.top) / rect.height) * height;
    const order = scene.slots.map((slot, index) => ({ slot, index })).sort((a, b) => b.slot.zIndex - a.slot.zIndex);
    const hit = order.find(({ slot }) => {
      const p = slotPlacement(scene, slot);
      return cx >= p.x && cx <= p.x + p.width && cy >= p.y && cy <= p.y + p.height;
    });
    if (!hit) return;
    state.setSelected(hit.index);
    const settings = state.slots[hit.index].settings;
    drag.current = { index: hit.index, x: event.clientX, y: event.clientY, ox: settings.offsetX, oy: settings.offsetY };
    event.currentTarget.setPointerCapture(event.pointerId);
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLCanvasElement>) => {
    const d = drag.current;
    if (!d) return;
    const rect = event.currentTarget.getBoundingClientRect();
    const snap = (v: number) => (Math.abs(v) < 0.014 ? 0 : Math.round(Math.min(Math.max(v, -0.55), 0.55) * 1000) / 1000);
    state.setSettings({ offsetX: snap(d.ox + (event.clientX - d.x) / rect.width), offsetY: snap(d.oy + (event.clientY - d.y) / rect.height) });
  };
  const onPointerUp = () => {
    drag.current = null;
  };
  const key = state.device?.kind === "raster" ? `${state.device.deviceId}/${state.device.variantId}` : null;
  const error = key ? state.assetErrors[key] : undefined;
  return (
    <div className={clsx("mockup-stage", state.background.mode === "transparent" && "is-checkered")}>
      <canvas ref={canvasRef} id="mockup-preview" className="mockup-canvas" style={{ aspectRatio: `${width} / ${height}` }}
        onPointerDown={onPointerDown} onPointerMove={onPointerMove} onPointerUp={onPointerUp} onPointerCancel={onPointerUp}
        data-canvas-width={width} data-canvas-height={height} />
      {key && state.loadingKey === key && <p className="mockup-stage-note">{t("mockup.frame.loading")}</p>}
      {error && <p className="mockup-stage-note is-error">{error}</p>}
    </div>
  );
}

