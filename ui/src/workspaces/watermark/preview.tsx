// The live preview: the watermark drawn on a canvas over a picture, in the picture's own pixels,
// with the placement arithmetic the back end uses.
import { createContext, useContext, useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from "react";
import { assetUrl } from "../../commands";
import type { SystemFont } from "../../commands/types";
import { useElementSize } from "../shared/useElementSize";
import { MEASURE_SIZE, effectiveSize, fixedCentre, fontStack, measureText, tileGrid, usableWatermark, type WatermarkParams } from "./state";

export interface PreviewEnv {
  params: WatermarkParams;
  picture: HTMLImageElement | null; // the loaded watermark picture of an image mark
  fontsVersion: number; // grows when a preview font face has loaded
}

export const PreviewContext = createContext<PreviewEnv | null>(null);
export const usePreviewEnv = (): PreviewEnv => useContext(PreviewContext)!;

// The watermark picture as an image element, loaded once per address.
export function usePicture(src: string | null): HTMLImageElement | null {
  const [loaded, setLoaded] = useState<HTMLImageElement | null>(null);
  useEffect(() => {
    setLoaded(null);
    if (!src) return;
    const image = new Image();
    image.onload = () => setLoaded(image);
    image.src = src;
    return () => {
      image.onload = null;
    };
  }, [src]);
  return loaded;
}

// A chosen family's font file loaded into the web view under the family's name, once per family.
const loadedFamilies = new Set<string>();
export function useFontFace(fonts: readonly SystemFont[], family: string | null): number {
  const [version, setVersion] = useState(0);
  useEffect(() => {
    const font = fonts.find((f) => f.family === family);
    if (!font?.previewPath || loadedFamilies.has(font.family) || typeof FontFace === "undefined") return;
    loadedFamilies.add(font.family);
    const face = new FontFace(font.family, `url("${assetUrl(font.previewPath)}")`);
    face.load().then(
      (ready) => {
        document.fonts.add(ready);
        setVersion((v) => v + 1);
      },
      () => loadedFamilies.delete(font.family),
    );
  }, [fonts, family]);
  return version;
}

export interface MarkBox {
  x: number; // centre of the (first) mark, image pixels
  y: number;
  w: number;
  h: number;
}

// Draws every mark onto a context whose user space is the picture's W × H pixels.
export function drawWatermark(
  ctx: CanvasRenderingContext2D,
  p: WatermarkParams,
  W: number,
  H: number,
  picture: HTMLImageElement | null,
): MarkBox | null {
  if (!usableWatermark(p) || p.opacity <= 0 || W <= 0 || H <= 0) return null;
  const size = effectiveSize(p, W, H);
  let w: number, h: number, draw: () => void;
  if (p.kind === "text") {
    const box = measureText(p.text, size, p.fontFamily, ctx);
    w = box.w;
    h = box.h;
    const baseline = (box.ascent - box.descent) / 2,
      k = box.scale;
    draw = () => {
      ctx.scale(k, k);
      ctx.fillText(p.text, -w / 2 / k, baseline / k);
    };
    ctx.font = `${MEASURE_SIZE}px ${fontStack(p.fontFamily)}`;
    ctx.fontKerning = "normal";
    ctx.fillStyle = p.color;
    ctx.textAlign = "left";
    ctx.textBaseline = "alphabetic";
  } else {
    const iw = p.image?.width || picture?.naturalWidth || 0,
      ih = p.image?.height || picture?.naturalHeight || 0;
    w = size;
    h = iw > 0 && ih > 0 ? Math.max((size * ih) / iw, 1) : size;
    draw = () => picture && ctx.drawImage(picture, -w / 2, -h / 2, w, h);
  }
  ctx.globalAlpha = Math.min(1, Math.max(0, p.opacity / 100));
  const r = (p.rotation * Math.PI) / 180;
  if (p.position === "fixed") {
    const c = fixedCentre(p, w, h, W, H);
    ctx.save();
    ctx.translate(c.x, c.y);
    ctx.rotate(r);
    draw();
    ctx.restore();
    return { x: c.x, y: c.y, w, h };
  }
  const grid = tileGrid(p, w, h, W, H);
  const cs = Math.cos(r),
    sn = Math.sin(r),
    reach = Math.hypot(w, h) / 2 + size;
  ctx.save();
  ctx.translate(W / 2, H / 2);
  ctx.rotate(r);
  for (let row = -grid.ny; row <= grid.ny; row++) {
    for (let col = -grid.nx; col <= grid.nx; col++) {
      const ux = col * grid.cellW,
        uy = row * grid.cellH;
      const x = W / 2 + ux * cs - uy * sn,
        y = H / 2 + ux * sn + uy * cs;
      if (x + reach < 0 || x - reach > W || y + reach < 0 || y - reach > H) continue;
      ctx.save();
      ctx.translate(ux, uy);
      draw();
      ctx.restore();
    }
  }
  ctx.restore();
  return { x: W / 2, y: H / 2, w, h };
}

/**
 * A canvas laid over a picture of W × H pixels, filling its box; drawn at the displayed
 * resolution (never above the picture's own). The first mark's box is left on the element for
 * tests and tools that read it.
 */
export function WatermarkOverlay({ width: W, height: H }: { width: number; height: number }) {
  const { params, picture, fontsVersion } = usePreviewEnv();
  const canvas = useRef<HTMLCanvasElement>(null);
  const [shown, setShown] = useState(0);
  useEffect(() => {
    const element = canvas.current;
    if (!element) return;
    const observer = new ResizeObserver(() => setShown(element.clientWidth));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  useLayoutEffect(() => {
    const element = canvas.current;
    if (!element || W <= 0 || H <= 0 || shown <= 0) return;
    const scale = Math.min(1, (shown * (window.devicePixelRatio || 1)) / W);
    element.width = Math.max(1, Math.round(W * scale));
    element.height = Math.max(1, Math.round(H * scale));
    const ctx = element.getContext("2d");
    if (!ctx) return;
    ctx.setTransform(element.width / W, 0, 0, element.height / H, 0, 0);
    ctx.clearRect(0, 0, W, H);
    const box = drawWatermark(ctx, params, W, H, picture);
    element.dataset.scale = String(element.width / W);
    element.dataset.mark = box ? JSON.stringify(box) : "";
  }, [params, picture, fontsVersion, W, H, shown]);
  return <canvas ref={canvas} className="watermark-overlay" data-testid="watermark-overlay" aria-hidden="true" />;
}

/**
 * The overlay over a thumbnail that covers its box (cropped to fill it): the canvas takes the
 * picture's covering rectangle, so the marks sit where they fall on the visible part.
 */
export function CoverOverlay({ width: W, height: H }: { width: number; height: number }) {
  const [box, size] = useElementSize<HTMLDivElement>();
  const scale = W > 0 && H > 0 ? Math.max(size.width / W, size.height / H) : 0;
  return (
    <div ref={box} className="watermark-cover" aria-hidden="true">
      {scale > 0 && (
        <div
          style={{
            position: "absolute",
            width: W * scale,
            height: H * scale,
            left: (size.width - W * scale) / 2,
            top: (size.height - H * scale) / 2,
          }}
        >
          <WatermarkOverlay width={W} height={H} />
        </div>
      )}
    </div>
  );
}

/**
 * A picture shown at the size its box gives (`style`), with the live mark over it unless it is
 * the written output; while the item's size is unknown, the picture is measured off-screen.
 */
export function MarkedPicture({
  src,
  live,
  width: W,
  height: H,
  style,
  onMeasured,
}: {
  src: string;
  live: boolean;
  width: number;
  height: number;
  style: CSSProperties | null;
  onMeasured: (size: { w: number; h: number }) => void;
}) {
  return (
    <>
      {style && (
        <div className="watermark-picture" style={style}>
          <img src={src} alt="" draggable={false} decoding="async" />
          {live && <WatermarkOverlay width={W} height={H} />}
        </div>
      )}
      {W === 0 && (
        <img
          className="watermark-measure"
          src={src}
          alt=""
          aria-hidden="true"
          onLoad={(event) => onMeasured({ w: event.currentTarget.naturalWidth, h: event.currentTarget.naturalHeight })}
        />
      )}
    </>
  );
}
