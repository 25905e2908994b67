// The scaled live canvas: every slot with its image framed as the export will frame it, the slot
// toolbar, panning, wheel zoom, swapping by drag and the ratio tree's dividers.
import clsx from "clsx";
import { FlipHorizontal2, GripVertical, Maximize, Minimize, Minus, Plus, RefreshCw, Replace, RotateCw, Trash2 } from "lucide-react";
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { Tip } from "../../components/Tip";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { clamp, formatDecimal } from "../../lib/format";
import { useElementSize } from "../shared/useElementSize";
import type { Divider, LayoutSlot } from "./layout";
import { placeInSlot } from "./placement";
import { dragShares, equalShares, withWeights } from "./templates";
import type { StitchItem, StitchModel } from "./state";

const ZOOM_MAX = 3;

// Scrolled for long strips (the default for them), fitted otherwise.
export function viewScale(model: StitchModel, area: { width: number; height: number }, scrolled: boolean) {
  const { canvasWidth: w, canvasHeight: h } = model.layout;
  const aw = Math.max(120, area.width - 56),
    ah = Math.max(120, area.height - 56);
  if (w === 0 || h === 0) return 1;
  if (scrolled && model.settings.freeDirection === "vertical") return Math.min(2, Math.min(aw, 520) / w);
  if (scrolled && model.settings.freeDirection === "horizontal") return Math.min(2, Math.min(ah, 380) / h);
  return Math.min(aw / w, ah / h, 2);
}

export function isLongStrip(model: StitchModel): boolean {
  const { canvasWidth: w, canvasHeight: h } = model.layout;
  if (model.mode !== "free" || w === 0) return false;
  return (model.settings.freeDirection === "vertical" && h / w > 1.85) || (model.settings.freeDirection === "horizontal" && h / w < 0.42);
}

function SlotImage({ item, slot, scale }: { item: StitchItem; slot: LayoutSlot; scale: number }) {
  const place = placeInSlot(item, { width: slot.width * scale, height: slot.height * scale, fit: slot.fit });
  const turned = item.rotate === 90 || item.rotate === 270;
  const w = turned ? place.height : place.width,
    h = turned ? place.width : place.height;
  // A contained image has its own corners rounded, as the export rounds the fitted image.
  const fitted = Math.floor(Math.min(place.width, place.height) / scale / 2);
  const radius = slot.fit === "contain" ? Math.min(slot.radius, fitted) * scale : 0;
  return item.src ? (
    <img
      className="stitch-slot-image"
      src={item.src}
      alt=""
      draggable={false}
      style={{
        left: place.left + place.width / 2 - w / 2,
        top: place.top + place.height / 2 - h / 2,
        width: w,
        height: h,
        borderRadius: radius,
        transform: `scale(${item.flipH ? -1 : 1}, ${item.flipV ? -1 : 1}) rotate(${item.rotate}deg)`,
      }}
    />
  ) : null;
}

function SlotToolbar({
  model,
  item,
  slot,
  t,
  onGrip,
}: {
  model: StitchModel;
  item: StitchItem;
  slot: LayoutSlot;
  t: TranslateFn;
  onGrip?: (event: ReactPointerEvent) => void;
}) {
  const cover = slot.fit === "cover";
  const zoomBy = (step: number) =>
    model.editItem(item.id, (it) => {
      const zoom = clamp(Math.round((it.zoom + step) * 100) / 100, 1, ZOOM_MAX);
      return zoom === 1 ? { zoom, panX: 0, panY: 0 } : { zoom };
    });
  const tool = (label: string, icon: React.ReactNode, onClick: () => void, action: string) => (
    <Tip label={label}>
      <button
        type="button"
        className="icon-button"
        aria-label={label}
        data-action={action}
        onClick={(e) => {
          e.stopPropagation();
          onClick();
        }}
      >
        {icon}
      </button>
    </Tip>
  );
  return (
    <div className="stitch-slot-toolbar" onPointerDown={(e) => e.stopPropagation()}>
      {onGrip && (
        <Tip label={t("stitch.slot.dragSwap")}>
          <span
            className="icon-button stitch-grip"
            role="button"
            aria-label={t("stitch.slot.dragSwap")}
            data-action="drag-swap"
            onPointerDown={onGrip}
          >
            <GripVertical size={13} />
          </span>
        </Tip>
      )}
      {cover && (
        <>
          {tool(t("stitch.slot.zoomOut"), <Minus size={13} />, () => zoomBy(-0.25), "zoom-out")}
          <span className="stitch-zoom">{formatDecimal(item.zoom, 1, true)}×</span>
          {tool(t("stitch.slot.zoomIn"), <Plus size={13} />, () => zoomBy(0.25), "zoom-in")}
          {tool(
            t("stitch.slot.resetFraming"),
            <RefreshCw size={13} />,
            () => model.editItem(item.id, { panX: 0, panY: 0, zoom: 1 }),
            "reset-framing",
          )}
        </>
      )}
      {tool(
        cover ? t("stitch.slot.fitContain") : t("stitch.slot.fitCover"),
        cover ? <Minimize size={13} /> : <Maximize size={13} />,
        () => model.editItem(item.id, { fitOverride: cover ? "contain" : "cover", panX: 0, panY: 0, zoom: 1 }),
        "toggle-fit",
      )}
      {tool(
        t("stitch.slot.rotate"),
        <RotateCw size={13} />,
        () => model.editItem(item.id, (it) => ({ rotate: (it.rotate + 90) % 360 })),
        "rotate",
      )}
      {tool(t("stitch.slot.flipH"), <FlipHorizontal2 size={13} />, () => model.editItem(item.id, (it) => ({ flipH: !it.flipH })), "flip")}
      {tool(t("stitch.slot.replace"), <Replace size={13} />, () => void model.replace(item.id), "replace")}
      {tool(t("stitch.slot.remove"), <Trash2 size={13} />, () => model.remove(item.id), "remove")}
    </div>
  );
}

// At least 6 screen pixels across to be caught, centred on the gap.
function dividerBox(divider: Divider, scale: number) {
  const w = Math.max(6, divider.width * scale),
    h = Math.max(6, divider.height * scale);
  const cx = (divider.x + divider.width / 2) * scale,
    cy = (divider.y + divider.height / 2) * scale;
  return { left: cx - w / 2, top: cy - h / 2, width: w, height: h };
}

type Drag =
  | { kind: "pan"; id: string; x: number; y: number; panX: number; panY: number; ox: number; oy: number }
  | { kind: "swap"; from: number; x: number; y: number; started: boolean }
  | { kind: "divider"; divider: Divider; start: number; weights: number[] };

export function StitchCanvas({ model, t, scrolled }: { model: StitchModel; t: TranslateFn; scrolled: boolean }) {
  // The whole box, padding included: the view area is that less 56 pixels on each axis.
  const [ref, area] = useElementSize<HTMLDivElement>();
  const scale = viewScale(model, area, scrolled);
  const { layout, items } = model;
  const byId = new Map(items.map((item, index) => [item.id, { item, index }]));
  const drag = useRef<Drag | null>(null);
  const [target, setTarget] = useState<number | null>(null);
  const canSwap = items.length >= 2 && (model.mode === "ratio" || model.settings.freeDirection === "grid");
  const busy = model.busy !== null;

  const slotUnder = (event: { clientX: number; clientY: number }) => {
    const element = document.elementFromPoint(event.clientX, event.clientY)?.closest<HTMLElement>("[data-slot-index]");
    return element ? Number(element.dataset.slotIndex) : null;
  };

  const startSwap = (event: ReactPointerEvent, index: number) => {
    if (busy || event.button !== 0) return;
    event.stopPropagation();
    (event.currentTarget as HTMLElement).setPointerCapture(event.pointerId);
    drag.current = { kind: "swap", from: index, x: event.clientX, y: event.clientY, started: false };
  };

  const onSlotDown = (event: ReactPointerEvent, slot: LayoutSlot, item: StitchItem, index: number) => {
    if (busy || event.button !== 0) return;
    event.stopPropagation();
    model.setSelected(item.id);
    const place = placeInSlot(item, { width: slot.width * scale, height: slot.height * scale, fit: slot.fit });
    (event.currentTarget as HTMLElement).setPointerCapture(event.pointerId);
    if (slot.fit === "cover" && (place.overflowX > 0.5 || place.overflowY > 0.5))
      drag.current = {
        kind: "pan",
        id: item.id,
        x: event.clientX,
        y: event.clientY,
        panX: item.panX,
        panY: item.panY,
        ox: place.overflowX,
        oy: place.overflowY,
      };
    else if (canSwap) drag.current = { kind: "swap", from: index, x: event.clientX, y: event.clientY, started: false };
  };

  const onMove = (event: ReactPointerEvent) => {
    const d = drag.current;
    if (!d) return;
    if (d.kind === "pan") {
      const panX = d.ox > 0.5 ? clamp(d.panX - (event.clientX - d.x) / (d.ox / 2), -1, 1) : d.panX;
      const panY = d.oy > 0.5 ? clamp(d.panY - (event.clientY - d.y) / (d.oy / 2), -1, 1) : d.panY;
      model.editItem(d.id, { panX, panY });
    } else if (d.kind === "swap") {
      if (!d.started && Math.hypot(event.clientX - d.x, event.clientY - d.y) >= 5) d.started = true;
      if (d.started) setTarget(slotUnder(event));
    } else {
      const along = d.divider.direction === "row" ? event.clientX : event.clientY;
      const weights = dragShares(d.weights, d.divider.index, (along - d.start) / (d.divider.span * scale));
      const tree = model.template?.tree;
      if (tree) model.editTree(withWeights(tree, d.divider.path, weights));
    }
  };

  const onUp = () => {
    const d = drag.current;
    drag.current = null;
    if (d?.kind === "swap" && d.started && target !== null && target !== d.from && target < items.length) model.swap(d.from, target);
    setTarget(null);
  };

  // Wheel up enlarges a selected cover slot (any cover slot with Cmd or Ctrl held); answers
  // whether the wheel was taken, so that it does not scroll the view as well.
  const wheelZoom = (event: WheelEvent): boolean => {
    if (busy || event.deltaY === 0) return false;
    const element = (event.target as Element | null)?.closest<HTMLElement>("[data-slot-index]");
    const item = element ? items[Number(element.dataset.slotIndex)] : undefined;
    const slot = item && layout.slots.find((s) => s.itemId === item.id);
    if (!item || slot?.fit !== "cover" || !(model.selected === item.id || event.metaKey || event.ctrlKey)) return false;
    const zoom = clamp(Math.round((item.zoom + (event.deltaY < 0 ? 0.12 : -0.12)) * 100) / 100, 1, ZOOM_MAX);
    if (zoom !== item.zoom) model.editItem(item.id, zoom === 1 ? { zoom, panX: 0, panY: 0 } : { zoom });
    return true;
  };
  const latestWheel = useRef(wheelZoom);
  latestWheel.current = wheelZoom;
  const canvas = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const element = canvas.current;
    if (!element) return;
    // React listens to the wheel passively; only a listener of our own may keep the view still.
    const onWheel = (event: WheelEvent) => {
      if (latestWheel.current(event)) event.preventDefault();
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
  }, []);

  const onDividerDown = (event: ReactPointerEvent, divider: Divider) => {
    if (busy) return;
    event.stopPropagation();
    (event.currentTarget as HTMLElement).setPointerCapture(event.pointerId);
    drag.current = {
      kind: "divider",
      divider,
      start: divider.direction === "row" ? event.clientX : event.clientY,
      weights: divider.weights,
    };
  };

  const transparent = model.settings.transparentBackground && model.settings.format !== "jpeg";
  return (
    <div ref={ref} className={clsx("stitch-view", scrolled && "is-scrolled")} onPointerDown={() => model.setSelected(null)}>
      <div
        ref={canvas}
        className={clsx("stitch-canvas", transparent && "checkerboard")}
        data-testid="stitch-canvas"
        style={{
          width: layout.canvasWidth * scale,
          height: layout.canvasHeight * scale,
          background: transparent ? undefined : model.settings.background,
        }}
        onPointerMove={onMove}
        onPointerUp={onUp}
        onPointerCancel={onUp}
      >
        {layout.slots.map((slot) => {
          const entry = byId.get(slot.itemId);
          if (!entry) return null;
          const { item, index } = entry;
          return (
            <div
              key={slot.itemId}
              className={clsx("stitch-slot", model.selected === item.id && "is-selected", target === index && "is-drop-target")}
              data-slot-index={index}
              data-testid="stitch-slot"
              style={{ left: slot.x * scale, top: slot.y * scale, width: slot.width * scale, height: slot.height * scale }}
              onPointerDown={(e) => onSlotDown(e, slot, item, index)}
            >
              <div className="stitch-slot-clip" style={{ borderRadius: slot.fit === "cover" ? slot.radius * scale : 0 }}>
                <SlotImage item={item} slot={slot} scale={scale} />
              </div>
              {!busy && (
                <SlotToolbar model={model} item={item} slot={slot} t={t} onGrip={canSwap ? (e) => startSwap(e, index) : undefined} />
              )}
            </div>
          );
        })}
        {layout.dividers.map((divider) => (
          <div
            key={`${divider.path.join(".")}:${divider.index}`}
            className={clsx("stitch-divider", `is-${divider.direction}`)}
            title={t("stitch.ratio.dividerTooltip")}
            data-testid="stitch-divider"
            style={dividerBox(divider, scale)}
            onPointerDown={(e) => onDividerDown(e, divider)}
            onDoubleClick={() => {
              const tree = model.template?.tree;
              if (tree) model.editTree(withWeights(tree, divider.path, equalShares(divider.weights.length)));
            }}
          />
        ))}
      </div>
    </div>
  );
}
