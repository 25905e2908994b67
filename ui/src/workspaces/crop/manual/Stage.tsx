// The picture turned and mirrored as the crop will be, dimmed outside the crop box; the box
// moves and resizes by pointer (one pointer at a time), nudges by arrow keys, and snaps to the
// content of transparent PNGs unless Alt is held.
import { useLayoutEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { useI18n } from "../../../i18n/I18nProvider";
import { formatLabel } from "../../shared/formats";
import { useElementSize } from "../../shared/useElementSize";
import { dragBox, snapDrag, type Box, type Guide, type Handle } from "./box";
import type { ManualModel } from "./useManualCrop";

const HANDLES: Handle[] = ["n", "s", "w", "e", "nw", "ne", "sw", "se"];

interface Active {
  pointer: number;
  handle: Handle | "move";
  start: Box;
  x: number;
  y: number;
  shiftRatio: number | null;
}

const GUIDE_COLOUR = "#38bdf8";
const TICK = 3.5; // each way, at the ends of an edge guide

// One snap guide in stage pixels: a wider halo under the line; centres dashed, edges ticked at both ends.
function GuideLine({ guide: g, zoom }: { guide: Guide; zoom: number }) {
  const [x1, y1, x2, y2] = (g.axis === "x" ? [g.at, g.from, g.at, g.to] : [g.from, g.at, g.to, g.at]).map((v) => v * zoom);
  const ticks = g.centre
    ? []
    : g.axis === "x"
      ? [
          [x1 - TICK, y1, x1 + TICK, y1],
          [x2 - TICK, y2, x2 + TICK, y2],
        ]
      : [
          [x1, y1 - TICK, x1, y1 + TICK],
          [x2, y2 - TICK, x2, y2 + TICK],
        ];
  const lines = [[x1, y1, x2, y2], ...ticks];
  return (
    <g className="crop-guide" data-axis={g.axis} data-at={g.at} data-centre={g.centre || undefined}>
      {lines.map(([a, b, c, d], i) => (
        <line key={`halo${i}`} x1={a} y1={b} x2={c} y2={d} stroke="rgba(255, 255, 255, 0.55)" strokeWidth={4} strokeLinecap="round" />
      ))}
      <line x1={x1} y1={y1} x2={x2} y2={y2} stroke={GUIDE_COLOUR} strokeWidth={1.5} strokeDasharray={g.centre ? "4 3" : undefined} />
      {ticks.map(([a, b, c, d], i) => (
        <line key={`tick${i}`} className="crop-guide-tick" x1={a} y1={b} x2={c} y2={d} stroke={GUIDE_COLOUR} strokeWidth={1.5} />
      ))}
    </g>
  );
}

export function Stage({ model }: { model: ManualModel }) {
  const { t } = useI18n();
  const { doc, box, frame, settings } = model;
  const [area, { width, height }] = useElementSize<HTMLDivElement>();
  const [guides, setGuides] = useState<Guide[]>([]);
  const active = useRef<Active | null>(null);
  // A picture the web view cannot draw (HEIC, TIFF) shows its format instead.
  const [failedSrc, setFailedSrc] = useState<string | null>(null);
  // The box glides to a new place, except when the picture, the stage, the turn or a mirror
  // changed with it, while dragging and after a keyboard nudge: then it jumps.
  const scene = `${doc?.src}|${width}×${height}|${settings.rotate}|${settings.flipH}|${settings.flipV}`;
  const lastScene = useRef(scene);
  const nudged = useRef(false);
  const glide = lastScene.current === scene && !active.current && !nudged.current;
  useLayoutEffect(() => {
    lastScene.current = scene;
    nudged.current = false;
  });
  if (!doc || !box || !frame) return null;
  const zoom = Math.min(4, Math.min(Math.max(120, width - 56) / frame.width, Math.max(120, height - 56) / frame.height));
  const px = (v: number) => `${v * zoom}px`;

  const begin = (handle: Handle | "move") => (event: PointerEvent) => {
    if (model.exporting || active.current || event.button !== 0) return;
    event.stopPropagation();
    (event.currentTarget as HTMLElement).setPointerCapture(event.pointerId);
    active.current = {
      pointer: event.pointerId,
      handle,
      start: box,
      x: event.clientX,
      y: event.clientY,
      shiftRatio: box.width / box.height,
    };
  };
  const move = (event: PointerEvent) => {
    const a = active.current;
    if (!a || a.pointer !== event.pointerId) return;
    const drag = {
      start: a.start,
      handle: a.handle,
      dx: (event.clientX - a.x) / zoom,
      dy: (event.clientY - a.y) / zoom,
      aspect: model.aspect ?? (event.shiftKey && a.handle !== "move" ? a.shiftRatio : null),
    };
    if (model.candidates && !event.altKey) {
      const snapped = snapDrag(drag, frame, model.candidates, Math.max(1, 7 / zoom));
      setGuides(snapped.guides);
      model.setBox(snapped.box);
    } else {
      setGuides([]);
      model.setBox(dragBox(drag, frame));
    }
  };
  const end = (event: PointerEvent) => {
    if (active.current?.pointer !== event.pointerId) return;
    active.current = null;
    setGuides([]);
  };
  const nudge = (event: KeyboardEvent) => {
    const step = event.shiftKey ? 10 : 1;
    const d = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] }[event.key];
    if (!d || model.exporting) return;
    event.preventDefault();
    nudged.current = true;
    model.setBox(dragBox({ start: box, handle: "move", dx: d[0], dy: d[1], aspect: null }, frame));
  };

  // CSS applies the right-most transform first: turned, then mirrored on screen, as the export does.
  const picture = {
    width: px(doc.width),
    height: px(doc.height),
    transform: `translate(-50%, -50%) scale(${settings.flipH ? -1 : 1}, ${settings.flipV ? -1 : 1}) rotate(${settings.rotate}deg)`,
  };

  return (
    <div ref={area} className="crop-stage" onPointerMove={move} onPointerUp={end} onPointerCancel={end} data-testid="crop-stage">
      <div className="crop-frame" style={{ width: px(frame.width), height: px(frame.height) }}>
        {failedSrc === doc.src ? (
          <span className="thumb-fallback" data-testid="picture-fallback">
            {formatLabel(doc.format)}
          </span>
        ) : (
          <img
            className="crop-picture"
            src={doc.src}
            alt=""
            draggable={false}
            onError={() => setFailedSrc(doc.src)}
            style={{ position: "absolute", left: "50%", top: "50%", ...picture }}
          />
        )}
        <div
          className={glide ? "crop-box is-gliding" : "crop-box"}
          role="region"
          aria-label={t("crop.manual.area")}
          tabIndex={0}
          onKeyDown={nudge}
          onPointerDown={begin("move")}
          data-testid="crop-box"
          style={{ left: px(box.x), top: px(box.y), width: px(box.width), height: px(box.height) }}
        >
          <span className="crop-box-size">{`${box.width} × ${box.height}`}</span>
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
        </div>
        <svg className="crop-guides" width={frame.width * zoom} height={frame.height * zoom} aria-hidden="true">
          {guides.map((g, i) => (
            <GuideLine key={i} guide={g} zoom={zoom} />
          ))}
        </svg>
      </div>
    </div>
  );
}
