// The editing stage: the live preview of the selected image with its region boxes over it, zoom
// and pan, the Select tool (toggle, move, resize a box) and the Box tool (draw a manual region).
import { useEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { useElementSize } from "../shared/useElementSize";
import { HANDLES, fitOf, zoomStep, handlePoint, movedBox, resizedBox, spannedBox, type Handle } from "./geometry";
import { LayerCache, PREVIEW_LONG_SIDE, drawPreview } from "./preview";
import type { Box, MosaicItem, MosaicParams, Region } from "./state";

export type StageTool = "select" | "box";
export interface StageView {
  zoom: number;
  pan: { x: number; y: number };
}

interface Drag {
  kind: "move" | "resize" | "box" | "pan";
  region: Region | null;
  handle: Handle | null;
  startX: number;
  startY: number;
  start: { x: number; y: number }; // image pixels at the press
  pan: { x: number; y: number };
  moved: boolean;
}

export interface StageProps {
  item: MosaicItem;
  regions: readonly Region[];
  params: MosaicParams;
  sticker: HTMLImageElement | null;
  tool: StageTool;
  view: StageView;
  onView: (view: StageView) => void;
  onFit: (fit: number) => void; // the toolbar's read-out is of the drawn scale
  comparing: boolean;
  panning: boolean; // Space held
  disabled: boolean;
  selectedId: string | null;
  onSelect: (id: string | null) => void;
  onToggle: (region: Region) => void;
  onChange: (region: Region, box: Box) => void;
  onAdd: (box: Box) => void;
  t: TranslateFn;
}

function useImage(src: string): HTMLImageElement | null {
  const [image, setImage] = useState<HTMLImageElement | null>(null);
  useEffect(() => {
    const img = new Image();
    img.crossOrigin = "anonymous"; // read back by the blur
    img.onload = () => setImage(img);
    img.src = src;
    return () => {
      img.onload = null;
      setImage(null);
    };
  }, [src]);
  return image;
}

export function FaceMosaicStage(props: StageProps) {
  const { item, regions, params, view, t } = props;
  const [paneRef, measured] = useElementSize<HTMLDivElement>();
  const paneEl = useRef<HTMLDivElement | null>(null);
  const pane =
    measured.width > 0 ? { width: Math.max(120, measured.width), height: Math.max(120, measured.height) } : { width: 720, height: 480 };
  const fit = fitOf(pane, item);
  const scale = fit * view.zoom;
  const drawn = { width: item.width * scale, height: item.height * scale };
  const origin = { x: (pane.width - drawn.width) / 2 + view.pan.x, y: (pane.height - drawn.height) / 2 + view.pan.y };
  const image = useImage(item.src);
  const { onFit } = props;
  useEffect(() => onFit(fit), [fit, onFit]);
  // Command or Control with the wheel zooms the stage, not the page: a listener that may refuse the default.
  const wheel = useRef({ view, onView: props.onView });
  wheel.current = { view, onView: props.onView };
  useEffect(() => {
    const element = paneEl.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      if (!(event.ctrlKey || event.metaKey)) return;
      event.preventDefault();
      const { view: now, onView } = wheel.current;
      onView({ ...now, zoom: zoomStep(now.zoom, event.deltaY < 0 ? 1.12 : 0.89) });
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
  }, []);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const layers = useMemo(() => new LayerCache(), []);
  // The gesture in a ref: pointer events may come faster than the screen is drawn again.
  const dragRef = useRef<Drag | null>(null);
  const [drag, setDragState] = useState<Drag | null>(null);
  const setDrag = (next: Drag | null) => {
    dragRef.current = next;
    setDragState(next);
  };
  const draftRef = useRef<Box | null>(null);
  const [draft, setDraftState] = useState<Box | null>(null);
  const setDraft = (next: Box | null) => {
    draftRef.current = next;
    setDraftState(next);
  };

  // The canvas at the drawn size and the screen's density, at most 1,800 pixels long.
  const ratio = Math.min(window.devicePixelRatio || 1, 2);
  const long = Math.max(drawn.width, drawn.height) * ratio;
  const density = long > PREVIEW_LONG_SIDE ? (ratio * PREVIEW_LONG_SIDE) / long : ratio;
  const canvasWidth = Math.max(1, Math.round(drawn.width * density));
  const canvasHeight = Math.max(1, Math.round(drawn.height * density));
  const shown = useMemo(
    () => (drag && draft && drag.region ? regions.map((r) => (r.id === drag.region!.id ? { ...r, ...draft } : r)) : regions),
    [drag, draft, regions],
  );
  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas || !image || item.width <= 0) return;
    canvas.width = canvasWidth;
    canvas.height = canvasHeight;
    drawPreview({ canvas, image, imageWidth: item.width, regions: props.comparing ? [] : shown, params, sticker: props.sticker, layers });
    canvas.dataset.drawn = props.comparing ? "original" : `${params.style}:${shown.filter((r) => r.enabled).length}`;
    canvas.dataset.sticker = params.style === "sticker" && props.sticker ? props.sticker.src : "";
  }, [image, canvasWidth, canvasHeight, shown, params, props.sticker, props.comparing, item.width, layers]);

  const toImage = (event: { clientX: number; clientY: number }) => {
    const rect = paneEl.current?.getBoundingClientRect() ?? new DOMRect();
    const x = (event.clientX - rect.left - origin.x) / scale;
    const y = (event.clientY - rect.top - origin.y) / scale;
    return { x: Math.min(item.width, Math.max(0, x)), y: Math.min(item.height, Math.max(0, y)) };
  };

  const press = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || props.disabled) return;
    const target = event.target as HTMLElement;
    const start = toImage(event);
    const base = { startX: event.clientX, startY: event.clientY, start, pan: view.pan, moved: false };
    if (props.panning) {
      setDrag({ ...base, kind: "pan", region: null, handle: null });
    } else if (props.tool === "box") {
      props.onSelect(null);
      setDrag({ ...base, kind: "box", region: null, handle: null });
    } else {
      const handle = target.dataset.handle as Handle | undefined;
      const region = regions.find((r) => r.id === target.closest<HTMLElement>("[data-region]")?.dataset.region) ?? null;
      if (!region) {
        props.onSelect(null);
        return;
      }
      props.onSelect(region.id);
      setDrag({ ...base, kind: handle ? "resize" : "move", region, handle: handle ?? null });
    }
    try {
      event.currentTarget.setPointerCapture(event.pointerId);
    } catch {
      // The pointer is gone already (released before the press was handled): the drag ends on its own.
    }
  };

  const move = (event: ReactPointerEvent<HTMLDivElement>) => {
    const drag = dragRef.current;
    if (!drag) return;
    const moved = drag.moved || Math.hypot(event.clientX - drag.startX, event.clientY - drag.startY) >= 3;
    if (!moved) return;
    if (!drag.moved) setDrag({ ...drag, moved: true });
    const at = toImage(event);
    const dx = (event.clientX - drag.startX) / scale;
    const dy = (event.clientY - drag.startY) / scale;
    if (drag.kind === "pan")
      props.onView({ ...view, pan: { x: drag.pan.x + event.clientX - drag.startX, y: drag.pan.y + event.clientY - drag.startY } });
    else if (drag.kind === "box") setDraft(spannedBox(drag.start, at));
    else if (drag.region && drag.kind === "move") setDraft(movedBox(drag.region, dx, dy, item.width, item.height));
    else if (drag.region && drag.handle) setDraft(resizedBox(drag.region, drag.handle, dx, dy, item.width, item.height));
  };

  const release = () => {
    const drag = dragRef.current;
    const draft = draftRef.current;
    if (!drag) return;
    if (drag.kind === "box" && draft && draft.width >= 10 && draft.height >= 10) props.onAdd(draft);
    else if (drag.region && drag.moved && draft) props.onChange(drag.region, draft);
    else if (drag.region && !drag.moved && drag.region.source === "auto" && drag.kind === "move") props.onToggle(drag.region);
    setDrag(null);
    setDraft(null);
  };

  const screenBox = (box: Box) => {
    const w = Math.max(8, box.width * scale);
    const h = Math.max(8, box.height * scale);
    return {
      left: origin.x + (box.x + box.width / 2) * scale - w / 2,
      top: origin.y + (box.y + box.height / 2) * scale - h / 2,
      width: w,
      height: h,
    };
  };

  return (
    <div
      ref={(element) => {
        paneEl.current = element;
        paneRef(element);
      }}
      className="mosaic-stage"
      data-stage={item.id}
      data-tool={props.tool}
      data-testid="mosaic-stage"
      onPointerDown={press}
      onPointerMove={move}
      onPointerUp={release}
      onPointerCancel={release}
    >
      <canvas
        ref={canvasRef}
        className="mosaic-preview"
        data-testid="mosaic-preview"
        style={{ left: origin.x, top: origin.y, width: drawn.width, height: drawn.height }}
      />
      {!props.comparing &&
        shown.map((region, index) => {
          const selected = region.id === props.selectedId;
          return (
            <div
              key={region.id}
              className="mosaic-box"
              data-region={region.id}
              data-source={region.source}
              data-enabled={region.enabled}
              data-selected={selected || undefined}
              data-box={[region.x, region.y, region.width, region.height].map(Math.round).join(",")}
              style={screenBox(region)}
            >
              <span className="mosaic-box-label">
                {region.source === "manual" ? t("faceMosaic.badge.manual") : region.enabled ? `#${index + 1}` : t("faceMosaic.badge.kept")}
              </span>
              {selected &&
                HANDLES.map((handle) => {
                  const p = handlePoint({ x: 0, y: 0, width: 100, height: 100 }, handle);
                  return <span key={handle} className="mosaic-handle" data-handle={handle} style={{ left: `${p.x}%`, top: `${p.y}%` }} />;
                })}
            </div>
          );
        })}
      {drag?.kind === "box" && draft && <div className="mosaic-box is-draft" style={screenBox(draft)} />}
    </div>
  );
}
