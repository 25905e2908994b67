// The painted strokes over the image: erase strokes in rose, unmark strokes cutting them away,
// drawn on a canvas of at most 1,536 pixels on the long side and redrawn whenever they change.
import clsx from "clsx";
import { useLayoutEffect, useRef } from "react";
import { overlaySize, type Size } from "../shared/stage/geometry";
import { ERASE_COLOR, type PendingStroke } from "./state";

export function drawStrokes(ctx: CanvasRenderingContext2D, strokes: readonly PendingStroke[], scale: number): void {
  ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  for (const stroke of strokes) {
    ctx.globalCompositeOperation = stroke.mode === "erase" ? "source-over" : "destination-out";
    ctx.strokeStyle = ctx.fillStyle = ERASE_COLOR;
    const [first, ...rest] = stroke.points;
    if (!first) continue;
    if (rest.length === 0) {
      ctx.beginPath();
      ctx.arc(first[0] * scale, first[1] * scale, Math.max(0.5, stroke.radius * scale), 0, Math.PI * 2);
      ctx.fill();
      continue;
    }
    ctx.lineWidth = Math.max(1, 2 * stroke.radius * scale);
    ctx.beginPath();
    ctx.moveTo(first[0] * scale, first[1] * scale);
    for (const [x, y] of rest) ctx.lineTo(x * scale, y * scale);
    ctx.stroke();
  }
  ctx.globalCompositeOperation = "source-over";
}

export function MaskCanvas({
  image,
  strokes,
  erasing,
  hidden,
}: {
  image: Size;
  strokes: readonly PendingStroke[];
  erasing: boolean;
  hidden: boolean;
}) {
  const canvas = useRef<HTMLCanvasElement | null>(null);
  const size = overlaySize(image);
  useLayoutEffect(() => {
    const ctx = canvas.current?.getContext("2d");
    if (ctx) drawStrokes(ctx, strokes, size.scale);
  }, [strokes, size.scale, size.width, size.height]);
  return (
    <canvas
      ref={canvas}
      width={size.width}
      height={size.height}
      className={clsx("eraser-mask", erasing && "is-erasing")}
      hidden={hidden}
      data-testid="eraser-mask"
      data-strokes={strokes.length}
    />
  );
}
