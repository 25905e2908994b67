// The source and its traced SVG: one of them, or both split by a divider; zoom in steps with
// panning, on the chosen stage background; the item menu of both files.
import clsx from "clsx";
import { Maximize, Minus, Plus } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type PointerEvent } from "react";
import { Spinner } from "../../components/Spinner";
import { Tip } from "../../components/Tip";
import { useI18n, type TranslateFn } from "../../i18n/I18nProvider";
import { clamp, formatBytes, formatDimensions } from "../../lib/format";
import { CompareDivider } from "../shared/CompareDivider";
import { ItemMenuArea, revealFile, type MenuAction } from "../shared/ItemMenu";
import { useElementSize } from "../shared/useElementSize";
import { clampPan, fitBox } from "../shared/zoomView";
import type { VectorizeModel } from "./useVectorize";

export type ViewMode = "split" | "svg" | "original";
export type StageBackground = "checker" | "white" | "black";

const ZOOMS = [1, 2, 4, 8];

export function VectorizeViewer({
  model,
  view,
  background,
  t,
}: {
  model: VectorizeModel;
  view: ViewMode;
  background: StageBackground;
  t: TranslateFn;
}) {
  const { doc, preview } = model;
  const { locale } = useI18n();
  const stage = useRef<HTMLDivElement | null>(null);
  const [measure, size] = useElementSize<HTMLDivElement>();
  const stageRef = useCallback(
    (el: HTMLDivElement | null) => {
      stage.current = el;
      measure(el);
    },
    [measure],
  );
  const [position, setPosition] = useState(50);
  const [zoom, setZoom] = useState(1);
  const [pan, setPan] = useState({ x: 0, y: 0 });
  const drag = useRef<{ kind: "divider" | "pan"; x: number; y: number; panX: number; panY: number } | null>(null);
  useEffect(() => {
    setPosition(50);
    setZoom(1);
    setPan({ x: 0, y: 0 });
  }, [doc?.src]);
  if (!doc) return null;

  const svg = preview.svgSrc;
  const showOriginal = view !== "svg" || !svg;
  const showSvg = view !== "original" && svg !== null;
  const split = view === "split" && svg !== null;
  const tracing = preview.status === "running";

  // Both pictures share one box fitted into the stage; zoomed, its edge may reach the stage's inset.
  const box = fitBox(size, { width: doc.width, height: doc.height });
  const limitPan = (x: number, y: number, z: number) => clampPan({ x, y }, z, box, size);
  const zoomTo = (z: number) => {
    const next = clamp(z, 1, 8);
    setZoom(next);
    setPan((current) => limitPan(current.x, current.y, next));
  };
  const follow = (clientX: number) => {
    const box = stage.current?.getBoundingClientRect();
    if (!box || box.width === 0) return;
    setPosition(clamp(((clientX - box.left) / box.width) * 100, 0, 100));
  };
  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    const onDivider = (event.target as Element).closest?.(".compare-divider") !== null;
    if (split && (onDivider || zoom === 1)) {
      drag.current = { kind: "divider", x: 0, y: 0, panX: 0, panY: 0 };
      follow(event.clientX);
    } else if (zoom > 1) {
      drag.current = { kind: "pan", x: event.clientX, y: event.clientY, panX: pan.x, panY: pan.y };
    } else return;
    event.currentTarget.setPointerCapture(event.pointerId);
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const current = drag.current;
    if (!current || !event.currentTarget.hasPointerCapture(event.pointerId)) return;
    if (current.kind === "divider") follow(event.clientX);
    else setPan(limitPan(current.panX + event.clientX - current.x, current.panY + event.clientY - current.y, zoom));
  };
  const zoomIndex = ZOOMS.indexOf(zoom);
  const transform = `translate(${pan.x}px, ${pan.y}px) scale(${zoom})`;
  const boxStyle = box
    ? {
        width: box.width,
        height: box.height,
        left: `calc(50% - ${box.width / 2}px)`,
        top: `calc(50% - ${box.height / 2}px)`,
        transform,
      }
    : { inset: 16, transform };
  // The clips sit on unscaled stage-sized layers, so the seam stays under the divider at any zoom.
  const picture = (src: string, clip: string | undefined, testId?: string) => (
    <div className="zoom-compare-layer" style={clip ? { clipPath: clip } : undefined} data-testid={testId && `${testId}-layer`}>
      <div className="zoom-compare-box" style={boxStyle}>
        <img className="compare-image" src={src} alt="" draggable={false} decoding="async" data-testid={testId} />
      </div>
    </div>
  );

  const exported = model.lastExport;
  const actions: MenuAction[] = [
    ...(exported
      ? [{ id: "reveal-svg", label: t("vectorize.menu.revealSvg"), onSelect: () => revealFile(exported, t("toast.openFailed")) }]
      : []),
    ...(svg ? [{ id: "copy-svg", label: t("vectorize.copyCode"), onSelect: () => void model.copySvg() }] : []),
  ];
  const files = [{ revealLabel: t("compress.menu.revealOriginal"), copyLabel: t("compress.menu.copyOriginal"), path: doc.path || null }];

  return (
    <ItemMenuArea filesOf={() => (doc.path ? files : null)} actionsOf={() => actions} failedTitle={t("toast.openFailed")}>
      <div className="compare-viewer vectorize-viewer" data-testid="vectorize-viewer">
        <div
          ref={stageRef}
          className={clsx(
            "compare-stage",
            `vectorize-bg-${background}`,
            background === "checker" && "checkerboard",
            zoom > 1 && "is-zoomed",
          )}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={() => {
            drag.current = null;
          }}
          onDoubleClick={() => {
            if (split) setPosition(50);
            if (zoom !== 1) zoomTo(1);
          }}
        >
          {showOriginal && picture(doc.src, split ? `inset(0 ${100 - position}% 0 0)` : undefined, "original-preview")}
          {showSvg && picture(svg!, split ? `inset(0 0 0 ${position}%)` : undefined, "svg-preview")}
          {split && <CompareDivider position={position} label={t("compress.compare.handle")} onMove={setPosition} />}
          {view !== "svg" && (
            <span className="compare-label is-left">
              {t("vectorize.compare.original")} · {formatDimensions(doc.width, doc.height)} · {formatBytes(doc.sizeBytes)}
            </span>
          )}
          {view !== "original" && (
            <span className="compare-label is-right" data-testid="svg-label">
              {t("vectorize.compare.svg")}
              {tracing && (
                <>
                  {" "}
                  <Spinner />
                </>
              )}{" "}
              ·{" "}
              {svg
                ? `${formatBytes(preview.bytesOut)} · ${t("vectorize.status.paths", { count: preview.pathCount.toLocaleString(locale) })}`
                : "—"}
            </span>
          )}
          <div className="vectorize-zoom" onPointerDown={(event) => event.stopPropagation()}>
            <button
              type="button"
              className="icon-button"
              aria-label={t("toolbar.zoomOut")}
              disabled={zoom <= 1}
              onClick={() => zoomTo(ZOOMS[Math.max(0, zoomIndex - 1)])}
            >
              <Minus size={14} />
            </button>
            <button type="button" className="button is-small" data-action="zoom-toggle" onClick={() => zoomTo(zoom === 1 ? 4 : 1)}>
              {zoom === 1 ? t("upscale.compare.fit") : `${zoom}×`}
            </button>
            <button
              type="button"
              className="icon-button"
              aria-label={t("toolbar.zoomIn")}
              disabled={zoom >= 8}
              onClick={() => zoomTo(ZOOMS[Math.min(ZOOMS.length - 1, zoomIndex + 1)])}
            >
              <Plus size={14} />
            </button>
            {zoom > 1 && (
              <Tip label={t("toolbar.fit")}>
                <button
                  type="button"
                  className="icon-button"
                  aria-label={t("toolbar.fit")}
                  data-action="zoom-fit"
                  onClick={() => zoomTo(1)}
                >
                  <Maximize size={14} />
                </button>
              </Tip>
            )}
          </div>
        </div>
        <div className="compare-foot" data-testid="compare-foot">
          {preview.status === "error" ? (
            <span className="is-error">{preview.error || t("vectorize.error.failed")}</span>
          ) : split ? (
            t(zoom > 1 ? "upscale.compare.zoomedHint" : "compress.compare.hint")
          ) : svg ? null : tracing ? (
            t("vectorize.compare.running")
          ) : (
            t("vectorize.compare.pendingHint")
          )}
        </div>
      </div>
    </ItemMenuArea>
  );
}
