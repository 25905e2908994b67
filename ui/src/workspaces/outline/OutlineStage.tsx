// The selected item's live sticker: prepared by the back end once per preparation key, drawn by
// the renderer for every change of the settings, with the dashes from the traced contour, zoom
// and pan (panZoom.ts), and the source shown while "\" is held.
import { Loader2 } from "lucide-react";
import { createContext, useCallback, useContext, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { assetUrl, desktop, errorText, outlineContourPaths, outlinePrepare } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatDimensions } from "../../lib/format";
import { isTextField, useShortcut } from "../shared/hooks";
import { useElementSize } from "../shared/useElementSize";
import { contourKey, prepKey } from "./config";
import { drawDashes, outputRect, parseColor, WHITE, type Loop, type Prepared } from "./geometry";
import { clampZoom, usePanZoom } from "./panZoom";
import { StickerRenderer } from "./renderer";
import type { OutlineItem } from "./state";
import { outputSize, type OutlineModel } from "./tool";

export const BACKDROPS = { checker: null, lightGray: "#E5E7EB", white: "#FFFFFF", black: "#111111", navy: "#0F172A" } as const;
export type Backdrop = keyof typeof BACKDROPS;

export interface StageContext {
  model: OutlineModel;
  active: boolean;
  modelReady: boolean;
  backdrop: Backdrop;
  setBackdrop: (id: Backdrop) => void;
  onDownload: () => void;
}
export const OutlineStageContext = createContext<StageContext | null>(null);

const versioned = (path: string) => `${assetUrl(path)}?v=${Date.now()}`;
const forced2d = () => (window as { __velmoraOutline2d?: boolean }).__velmoraOutline2d === true;

function loadImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.crossOrigin = "anonymous";
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(`cannot load ${src}`));
    image.src = src;
  });
}

// Prepares the item when its key has no preparation yet: at once the first time, 160 ms after a
// change of settings once a preview exists; a failure is not retried for the same key.
function usePreparation(item: OutlineItem, ctx: StageContext, retry: number) {
  const { model, active, modelReady } = ctx;
  const { config, modelId } = model.params;
  const key = prepKey(config);
  const inFlight = useRef(new Set<string>());
  const forced = useRef(0);
  useEffect(() => {
    if (!active || !desktop || model.running || !item.path || !item.format || (config.autoCutout && !modelReady)) return;
    const retried = retry !== forced.current;
    forced.current = retry;
    if (!retried && item.preparedKey === key && item.prepareStatus !== null) return;
    const flight = `${item.id}|${key}`;
    if (inFlight.current.has(flight)) return;
    const start = () => {
      inFlight.current.add(flight);
      model.update((list) => list.map((i) => (i.id === item.id ? { ...i, prepareStatus: "preparing", prepareError: null } : i)));
      const request = { input: item.path, autoCutout: config.autoCutout, denoise: config.denoise, smoothness: config.smoothness, modelId };
      outlinePrepare(request)
        .then(
          (a) => {
            const prepared: Prepared = { ...a, fgPreviewSrc: versioned(a.fgPreviewPath), sdfPreviewSrc: versioned(a.sdfPreviewPath) };
            model.update((list) =>
              list.map((i) =>
                i.id === item.id
                  ? {
                      ...i,
                      width: a.sourceWidth,
                      height: a.sourceHeight,
                      hasAlpha: i.hasAlpha || a.hasSourceAlpha,
                      prepared,
                      preparedKey: key,
                      prepareStatus: "ready",
                    }
                  : i,
              ),
            );
          },
          (error) =>
            model.update((list) =>
              list.map((i) => (i.id === item.id ? { ...i, prepareStatus: "error", prepareError: errorText(error), preparedKey: key } : i)),
            ),
        )
        .finally(() => inFlight.current.delete(flight));
    };
    if (!item.prepared || retried) {
      start();
      return;
    }
    const timer = window.setTimeout(start, 160);
    return () => window.clearTimeout(timer);
  }, [
    active,
    config.autoCutout,
    config.denoise,
    config.smoothness,
    item.id,
    item.path,
    item.format,
    item.prepared,
    item.preparedKey,
    item.prepareStatus,
    key,
    model,
    modelId,
    modelReady,
    retry,
  ]);
}

// The dashed style's contour, asked 60 ms after its key changes; kept with the key it belongs to.
function useContours(item: OutlineItem, ctx: StageContext): readonly Loop[] {
  const { config } = ctx.model.params;
  const ready = item.prepareStatus === "ready" && item.preparedKey === prepKey(config);
  const key = ready && config.style === "dashed" && ctx.active && desktop ? contourKey(item.path, config) : null;
  const [loops, setLoops] = useState<{ key: string; loops: readonly Loop[] } | null>(null);
  const latest = useRef<string | null>(null);
  useEffect(() => {
    latest.current = key;
    if (!key) return;
    const request = {
      input: item.path,
      autoCutout: config.autoCutout,
      denoise: config.denoise,
      smoothness: config.smoothness,
      contourOffsetRatio: config.dashBaseWidthRatio + config.dashOffsetRatio,
    };
    const timer = window.setTimeout(() => {
      outlineContourPaths(request).then(
        (answer) => latest.current === key && setLoops({ key, loops: answer.loops }),
        () => latest.current === key && setLoops({ key, loops: [] }),
      );
    }, 60);
    return () => window.clearTimeout(timer);
    // The key holds everything the request depends on.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
  return loops && loops.key === key ? loops.loops : [];
}

// A canvas and renderer of its own for each item.
export function OutlineStage({ item, t }: { item: OutlineItem; t: TranslateFn }) {
  return <StickerStage key={item.id} item={item} t={t} />;
}

function StickerStage({ item, t }: { item: OutlineItem; t: TranslateFn }) {
  const ctx = useContext(OutlineStageContext)!;
  const { config } = ctx.model.params;
  const [retry, setRetry] = useState(0);
  usePreparation(item, ctx, retry);
  const loops = useContours(item, ctx);
  const [measure, size] = useElementSize<HTMLDivElement>();
  const [stageEl, setStageEl] = useState<HTMLDivElement | null>(null);
  const stageRef = useCallback(
    (element: HTMLDivElement | null) => {
      measure(element);
      setStageEl(element);
    },
    [measure],
  );
  const [comparing, setComparing] = useState(false);
  const [drawn, setDrawn] = useState(false);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const dashRef = useRef<HTMLCanvasElement>(null);
  const renderer = useRef<StickerRenderer | null>(null);
  const [uploaded, setUploaded] = useState<string | null>(null);
  const prepared = item.prepareStatus === "ready" ? item.prepared : null;
  const rect = useMemo(() => (prepared ? outputRect(config, prepared) : null), [config, prepared]);

  useLayoutEffect(() => {
    if (!canvasRef.current) return;
    renderer.current = new StickerRenderer(canvasRef.current, forced2d());
    canvasRef.current.dataset.renderer = renderer.current.mode;
    return () => renderer.current?.dispose();
  }, []);

  useEffect(() => {
    setDrawn(false);
    if (!prepared) return;
    let live = true;
    Promise.all([loadImage(prepared.fgPreviewSrc), loadImage(prepared.sdfPreviewSrc)]).then(
      ([fg, sdf]) => {
        if (!live || !renderer.current) return;
        renderer.current.upload(fg, sdf);
        setUploaded(prepared.sdfPreviewSrc);
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [prepared]);

  const width = size.width > 0 ? Math.max(200, size.width) : 640;
  const height = size.height > 0 ? Math.max(200, size.height) : 480;
  const fit = rect ? Math.min(Math.max(100, width - 48) / rect.width, Math.max(100, height - 92) / rect.height, 1) : 1;
  const view = usePanZoom(ctx.active, fit, stageEl);
  const { scale, setZoom } = view;
  const shown = rect ? [Math.max(24, Math.round(rect.width * scale)), Math.max(24, Math.round(rect.height * scale))] : [0, 0];
  const ratio = Math.min(window.devicePixelRatio || 1, 2);
  const cap = Math.min(1, 1800 / Math.max(shown[0] * ratio, shown[1] * ratio, 1));
  const pw = Math.max(1, Math.round(shown[0] * ratio * cap));
  const ph = Math.max(1, Math.round(shown[1] * ratio * cap));

  useEffect(() => {
    if (!prepared || !rect || uploaded !== prepared.sdfPreviewSrc || !renderer.current) return;
    const frame = requestAnimationFrame(() => {
      renderer.current?.render(config, prepared, rect, pw, ph);
      const dash = dashRef.current;
      if (dash) {
        dash.width = pw;
        dash.height = ph;
        const c2d = dash.getContext("2d");
        if (c2d) drawDashes(c2d, loops, config, prepared, rect, pw, ph);
        dash.dataset.loops = String(loops.length);
      }
      setDrawn(true);
    });
    return () => cancelAnimationFrame(frame);
  }, [config, prepared, rect, pw, ph, uploaded, loops]);

  useShortcut(
    ctx.active,
    (event) => {
      if (isTextField(event.target)) return;
      if (event.key !== "\\" || event.metaKey || event.ctrlKey) return;
      setComparing(true);
      event.preventDefault();
    },
    (event) => {
      if (event.key === "\\") setComparing(false);
    },
  );
  useEffect(() => {
    const release = () => setComparing(false);
    window.addEventListener("blur", release);
    return () => window.removeEventListener("blur", release);
  }, []);

  const transparent = config.backgroundMode === "transparent";
  const backdrop = transparent ? BACKDROPS[ctx.backdrop] : config.backgroundColor;
  const showSource = comparing || !drawn;
  const [r, g, b] = parseColor(config.backgroundColor, WHITE);
  const outSize = formatDimensions(...outputSize(item, config));
  return (
    <div
      className={`outline-stage${view.pannable ? " is-pannable" : ""}${view.panning ? " is-panning" : ""}`}
      ref={stageRef}
      data-testid="outline-stage"
      data-name={item.name}
      onPointerDown={view.onPointerDown}
    >
      <div
        className={`outline-stage-frame${transparent && backdrop === null ? " checkerboard" : ""}`}
        style={{
          width: shown[0] || undefined,
          height: shown[1] || undefined,
          background: backdrop ?? undefined,
          transform: view.pan.x || view.pan.y ? `translate(${view.pan.x}px, ${view.pan.y}px)` : undefined,
        }}
        data-bg={transparent ? ctx.backdrop : `rgb(${r * 255},${g * 255},${b * 255})`}
      >
        <canvas ref={canvasRef} data-testid="outline-canvas" hidden={showSource} style={{ width: shown[0], height: shown[1] }} />
        <canvas
          ref={dashRef}
          data-testid="outline-dashes"
          hidden={showSource || config.style !== "dashed"}
          style={{ width: shown[0], height: shown[1] }}
        />
        {showSource && <img className="outline-stage-source" src={item.src} alt="" data-testid="outline-source" />}
      </div>
      <div className="outline-stage-caption is-mono" data-testid="outline-caption">
        {outSize} · {t(config.autoCutout ? "outline.stage.sourceAi" : "outline.stage.sourceAlpha")} ·{" "}
        <button
          type="button"
          className="chip"
          title={t("outline.stage.compareTooltip")}
          onMouseDown={() => setComparing(true)}
          onMouseUp={() => setComparing(false)}
          onMouseLeave={() => setComparing(false)}
        >
          <kbd className="chip-key">\</kbd>
          {t("outline.stage.compareOriginal")}
        </button>
      </div>
      {transparent && (
        <div className="outline-stage-backdrops" role="group" aria-label={t("outline.backdrop.label")}>
          {(Object.keys(BACKDROPS) as Backdrop[]).map((id) => (
            <button
              key={id}
              type="button"
              className={`swatch${id === "checker" ? " checkerboard" : ""}${ctx.backdrop === id ? " is-active" : ""}`}
              style={{ background: BACKDROPS[id] ?? undefined }}
              title={t(`outline.backdrop.${id}`)}
              aria-label={t(`outline.backdrop.${id}`)}
              onClick={() => ctx.setBackdrop(id)}
            />
          ))}
        </div>
      )}
      <div className="outline-stage-zoom">
        <button type="button" className="chip" onClick={() => setZoom("fit")}>
          {t("outline.zoom.fit")}
        </button>
        <button type="button" className="chip" onClick={() => setZoom(1)}>
          1×
        </button>
        <button type="button" className="chip" onClick={() => setZoom(2)}>
          2×
        </button>
        <button
          type="button"
          className="chip"
          aria-label={t("outline.zoom.out")}
          title={t("outline.zoom.out")}
          onClick={() => setZoom(clampZoom(scale / 1.25))}
        >
          −
        </button>
        <button
          type="button"
          className="chip"
          aria-label={t("outline.zoom.in")}
          title={t("outline.zoom.in")}
          onClick={() => setZoom(clampZoom(scale * 1.25))}
        >
          +
        </button>
      </div>
      {item.prepareStatus === "preparing" && (
        <div className="outline-stage-overlay" data-testid="outline-preparing">
          <Loader2 size={16} className="spin" /> {t("outline.stage.preparing")}
        </div>
      )}
      {config.autoCutout && !ctx.modelReady && desktop && (
        <div className="outline-stage-overlay">
          {t("outline.stage.modelNeeded")}{" "}
          <button type="button" onClick={ctx.onDownload}>
            {t("settings.models.download")}
          </button>
        </div>
      )}
      {item.prepareStatus === "error" && (
        <div className="outline-stage-overlay is-error" data-testid="outline-prepare-error">
          {item.prepareError ?? t("outline.status.error")}{" "}
          <button type="button" onClick={() => setRetry((n) => n + 1)}>
            {t("outline.stage.retry")}
          </button>
        </div>
      )}
    </div>
  );
}
