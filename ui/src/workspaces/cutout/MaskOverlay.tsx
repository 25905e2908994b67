// The left pane's overlay: outside the selection the image is dimmed and inside it tinted green,
// the hover preview tinted blue, and in Smart mode the prompt box, the box being dragged and the
// point markers (pressing one removes it). Masks are drawn on a canvas of at most 1,536 px.
import { useLayoutEffect, useRef } from "react";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { overlaySize, type Size } from "../shared/stage/geometry";
import type { PromptBox, PromptPoint, Stroke } from "./state";

const DIM = "rgba(10, 14, 22, 0.56)";
const SELECTED = "rgba(34, 197, 94, 0.16)";
const HOVER = "rgba(56, 189, 248, 0.32)";
const LIVE = { keep: "rgba(34, 197, 94, 0.55)", erase: "rgba(239, 68, 68, 0.55)" };
const LIVE_LONG_SIDE = 1024;

// The stroke being painted, drawn as it goes on a canvas of at most 1,024 px (over both panes).
export function LiveStroke({ image, stroke }: { image: Size; stroke: Stroke | null }) {
  const canvas = useRef<HTMLCanvasElement | null>(null);
  const scale = Math.min(1, LIVE_LONG_SIDE / Math.max(1, image.width, image.height));
  useLayoutEffect(() => {
    const ctx = canvas.current?.getContext("2d");
    if (!ctx) return;
    ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
    const [first, ...rest] = stroke?.points ?? [];
    if (!stroke || !first) return;
    ctx.strokeStyle = LIVE[stroke.mode];
    ctx.lineCap = ctx.lineJoin = "round";
    ctx.lineWidth = Math.max(1.5, 2 * stroke.radius * scale);
    ctx.beginPath();
    ctx.moveTo(first[0] * scale, first[1] * scale);
    for (const [x, y] of rest.length ? rest : [first]) ctx.lineTo(x * scale, y * scale);
    ctx.stroke();
  }, [stroke, scale]);
  return (
    <canvas ref={canvas} width={Math.max(1, Math.round(image.width * scale))} height={Math.max(1, Math.round(image.height * scale))} />
  );
}

function loaded(src: string | null): Promise<HTMLImageElement | null> {
  if (!src) return Promise.resolve(null);
  return new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => resolve(null);
    img.src = src;
  });
}

function tint(ctx: CanvasRenderingContext2D, mask: HTMLImageElement, colour: string) {
  const { width, height } = ctx.canvas;
  const layer = document.createElement("canvas");
  layer.width = width;
  layer.height = height;
  const l = layer.getContext("2d")!;
  l.drawImage(mask, 0, 0, width, height);
  l.globalCompositeOperation = "source-in";
  l.fillStyle = colour;
  l.fillRect(0, 0, width, height);
  ctx.drawImage(layer, 0, 0);
}

interface Props {
  image: Size;
  mask: string | null;
  hover: string | null;
  smart: boolean;
  points: PromptPoint[];
  box: PromptBox | null;
  dragBox: PromptBox | null;
  live: Stroke | null;
  onRemovePoint: (index: number) => void;
  t: TranslateFn;
}

const pct = (v: number, of: number) => `${(100 * v) / Math.max(of, 1)}%`;
const boxStyle = (b: PromptBox, image: Size) => ({
  left: pct(b.x1, image.width),
  top: pct(b.y1, image.height),
  width: pct(b.x2 - b.x1, image.width),
  height: pct(b.y2 - b.y1, image.height),
});

export function MaskOverlay({ image, mask, hover, smart, points, box, dragBox, live, onRemovePoint, t }: Props) {
  const canvas = useRef<HTMLCanvasElement | null>(null);
  const size = overlaySize(image);
  useLayoutEffect(() => {
    let live = true;
    void Promise.all([loaded(mask), loaded(smart ? hover : null)]).then(([m, h]) => {
      const ctx = canvas.current?.getContext("2d");
      if (!live || !ctx) return;
      const { width, height } = ctx.canvas;
      ctx.clearRect(0, 0, width, height);
      if (m) {
        ctx.fillStyle = DIM;
        ctx.fillRect(0, 0, width, height);
        ctx.globalCompositeOperation = "destination-out";
        ctx.drawImage(m, 0, 0, width, height);
        ctx.globalCompositeOperation = "source-over";
        tint(ctx, m, SELECTED);
      }
      if (h) tint(ctx, h, HOVER);
      ctx.canvas.dataset.drawn = `${m ? "mask" : "none"}${h ? "+hover" : ""}`;
    });
    return () => {
      live = false;
    };
  }, [mask, hover, smart, size.width, size.height]);
  return (
    <div className="cutout-overlay">
      <canvas ref={canvas} width={size.width} height={size.height} className="cutout-mask" data-testid="cutout-mask" />
      <LiveStroke image={image} stroke={live} />
      {smart && box && <div className="cutout-box" style={boxStyle(box, image)} data-testid="cutout-box" />}
      {smart && dragBox && <div className="cutout-box is-dragging" style={boxStyle(dragBox, image)} />}
      {smart &&
        points.map((p, i) => (
          <button
            key={`${i}-${p.x}-${p.y}`}
            type="button"
            className={p.label === 1 ? "cutout-point is-include" : "cutout-point is-exclude"}
            style={{ left: pct(p.x, image.width), top: pct(p.y, image.height) }}
            title={t("cutout.point.removeHint")}
            aria-label={t("cutout.point.removeHint")}
            onPointerDown={(event) => {
              event.stopPropagation();
              onRemovePoint(i);
            }}
            data-testid="cutout-point"
          >
            {p.label === 1 ? "+" : "−"}
          </button>
        ))}
    </div>
  );
}
