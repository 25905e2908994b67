// The selected item of the automatic mode: its picture with the planned crop box (dimmed outside
// it), the subject and face boxes, and corner handles that drag the box into the item's own box.
import { createContext, useContext, useRef, type PointerEvent } from "react";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { formatBytes, formatDecimal, formatDimensions } from "../../../lib/format";
import { FormatBadge } from "../../shared/controls";
import { useElementSize } from "../../shared/useElementSize";
import { outputFormatOf } from "../state";
import { aspectOf, dragAutoBox, padsCanvas, planAutoCrop, planMessage, roundedBox, type Corner, type Rect } from "./planner";
import type { AutoItem } from "./tool";
import type { AutoModel } from "./useAutoCrop";

export const AutoContext = createContext<AutoModel | null>(null);

const CORNERS: Corner[] = ["nw", "ne", "sw", "se"];

interface Drag {
  pointer: number;
  handle: Corner | "move";
  start: Rect;
  x: number;
  y: number;
}

export function AutoStage({ item, t }: { item: AutoItem; t: TranslateFn }) {
  const model = useContext(AutoContext)!;
  const p = model.params;
  const [area, size] = useElementSize<HTMLDivElement>();
  const drag = useRef<Drag | null>(null);
  const w = item.width,
    h = item.height;
  const plan = planAutoCrop(w, h, item.detection, p, item.customRect);
  const pad = padsCanvas(p);
  const box = plan ? roundedBox(plan.box) : null;
  let view = { left: 0, top: 0, right: w, bottom: h };
  if (box) {
    const bx = pad ? Math.round(0.22 * w) : 0,
      by = pad ? Math.round(0.22 * h) : 0;
    view = {
      left: Math.min(-bx, Math.floor(box.x)),
      top: Math.min(-by, Math.floor(box.y)),
      right: Math.max(w + bx, Math.ceil(box.x + box.width)),
      bottom: Math.max(h + by, Math.ceil(box.y + box.height)),
    };
  }
  const vw = view.right - view.left,
    vh = view.bottom - view.top;
  const scale = vw > 0 && vh > 0 ? Math.min(Math.max(80, size.width - 32) / vw, Math.max(80, size.height - 32) / vh) : 1;
  const at = (r: Rect) => ({
    left: (r.x - view.left) * scale,
    top: (r.y - view.top) * scale,
    width: r.width * scale,
    height: r.height * scale,
  });

  const begin = (handle: Corner | "move") => (event: PointerEvent) => {
    if (model.running || !box || drag.current || event.button !== 0) return;
    event.stopPropagation();
    (event.currentTarget as HTMLElement).setPointerCapture(event.pointerId);
    drag.current = { pointer: event.pointerId, handle, start: plan!.box, x: event.clientX, y: event.clientY };
  };
  const move = (event: PointerEvent) => {
    const d = drag.current;
    if (!d || d.pointer !== event.pointerId) return;
    const next = dragAutoBox(
      { start: d.start, handle: d.handle, dx: (event.clientX - d.x) / scale, dy: (event.clientY - d.y) / scale },
      w,
      h,
      aspectOf(p),
      pad,
    );
    model.setCustomRect(item.id, roundedBox(next));
  };
  const end = (event: PointerEvent) => {
    if (drag.current?.pointer === event.pointerId) drag.current = null;
  };

  const format = item.format ? outputFormatOf(item.format, p.outputFormat) : null;
  const outSize =
    item.status === "done" && item.outputWidth && item.outputHeight
      ? formatDimensions(item.outputWidth, item.outputHeight)
      : plan
        ? formatDimensions(plan.outputWidth, plan.outputHeight)
        : "—";
  const error = item.error ?? item.detectError;
  const message = plan ? planMessage(plan, item.customRect !== null) : null;
  const opaquePad = pad && !(p.transparentPad && format !== "jpeg");
  return (
    <div className="auto-stage" data-testid="auto-stage">
      <div className="auto-stage-head">
        <span className="auto-stage-name" title={item.name}>
          {item.name}
        </span>
        <FormatBadge format={format} />
        <span className="auto-stage-size" data-testid="auto-size">
          {w > 0 ? formatDimensions(w, h) : "—"} → {outSize}
        </span>
        {item.status === "done" && item.bytesOut !== null && (
          <span className={item.bytesOut < item.sizeBytes ? "is-smaller" : undefined}>{formatBytes(item.bytesOut)}</span>
        )}
        {plan && plan.scale > 1.25 && !plan.notEnlarged && (
          <span className="badge" data-testid="upscale-badge">
            {t("crop.auto.upscaleBadge", { scale: formatDecimal(plan.scale, 1, true) })}
          </span>
        )}
        {error ? (
          <span className="is-error" data-testid="auto-warning">
            {error}
          </span>
        ) : (
          message && (
            <span className="is-warning" data-testid="auto-warning">
              {t(message)}
            </span>
          )
        )}
        <span className="auto-stage-end">
          {item.customRect ? (
            <button
              type="button"
              className="button is-small"
              disabled={model.running}
              data-action="reset-custom"
              onClick={() => model.setCustomRect(item.id, null)}
            >
              {t("crop.auto.resetCustom")}
            </button>
          ) : (
            <span className="field-hint">{t("crop.auto.stageHint")}</span>
          )}
        </span>
      </div>
      <div
        ref={area}
        className={`auto-stage-area${opaquePad ? "" : " checkerboard"}`}
        onPointerMove={move}
        onPointerUp={end}
        onPointerCancel={end}
        style={opaquePad ? { background: p.background } : undefined}
      >
        {box && (
          <div className="auto-stage-view" style={{ width: vw * scale, height: vh * scale }}>
            <img
              className="crop-picture"
              src={item.src}
              alt=""
              draggable={false}
              style={{ position: "absolute", ...at({ x: 0, y: 0, width: w, height: h }) }}
            />
            {item.detection && <div className="auto-subject" style={at(item.detection.subject)} data-testid="auto-subject" />}
            {item.detection?.faces.map((f, i) => (
              <div key={i} className="auto-face" style={at(f)} />
            ))}
            <div
              className="crop-box auto-crop-box"
              style={at(box)}
              onPointerDown={begin("move")}
              data-testid="auto-crop-box"
              data-box={`${box.x},${box.y},${box.width},${box.height}`}
            >
              {!model.running &&
                CORNERS.map((c) => (
                  <button
                    key={c}
                    type="button"
                    className={`crop-handle crop-handle-${c}`}
                    aria-label={t(`crop.auto.handle.${c}`)}
                    onPointerDown={begin(c)}
                    data-handle={c}
                  />
                ))}
            </div>
          </div>
        )}
      </div>
    </div>
  );
}
