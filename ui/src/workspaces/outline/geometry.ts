// The sticker's geometry as the back end computes it: how far each style reaches, the output
// rectangle within the padded work canvas, and the colours with their fall-backs. The live
// preview uses the same arithmetic so that the exported file is what the screen showed.
import type { OutlineConfig } from "./config";

export interface Prepared {
  sourceWidth: number;
  sourceHeight: number;
  hasSourceAlpha: boolean;
  refDim: number;
  bbox: { x: number; y: number; width: number; height: number };
  padPx: number;
  workWidth: number;
  workHeight: number;
  previewWidth: number;
  previewHeight: number;
  maxDistancePx: number;
  fgPreviewSrc: string;
  sdfPreviewSrc: string;
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

// A closed loop of [x, y] points, as the contour command answers it.
export type Loop = readonly (readonly number[])[];

export const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** The outer reach of a style and the radius the shadow grows the subject by, in work pixels. */
export function styleReach(config: OutlineConfig, refDim: number): { reach: number; caster: number } {
  const c = Math.max(1, refDim);
  const gapWidth = clamp(config.gapRatio, 0, 0.05) * c + clamp(config.widthRatio, 0, 0.2) * c;
  switch (config.style) {
    case "double": {
      const a = gapWidth + clamp(config.outerWidthRatio, 0, 0.15) * c;
      return { reach: a + 2, caster: a };
    }
    case "dashed": {
      const base = clamp(config.dashBaseWidthRatio, 0, 0.12) * c;
      const off = clamp(config.dashOffsetRatio, 0, 0.08) * c;
      const stroke = clamp(config.dashStrokeRatio, 0.001, 0.05) * c;
      return { reach: Math.max(base, base + off + 0.75 * stroke) + 2, caster: base };
    }
    case "glow":
      return { reach: clamp(config.glowRadiusRatio, 0.005, 0.25) * c * 2.15 + 2, caster: 0 };
    default:
      return { reach: gapWidth + 2, caster: gapWidth };
  }
}

/** Where the shadow moves: 135° is right and down. */
export function shadowShift(config: OutlineConfig, refDim: number): [number, number] {
  const theta = (config.shadow.angleDeg * Math.PI) / 180;
  const d = clamp(config.shadow.distanceRatio, 0, 0.12) * Math.max(1, refDim);
  return [-Math.cos(theta) * d, Math.sin(theta) * d];
}

/** The part of the work canvas the export keeps. */
export function outputRect(config: OutlineConfig, p: Prepared): Rect {
  if (config.canvasMode === "keepOriginal")
    return { x: p.padPx, y: p.padPx, width: Math.max(1, p.sourceWidth), height: Math.max(1, p.sourceHeight) };
  const c = Math.max(1, p.refDim);
  const { reach, caster } = styleReach(config, p.refDim);
  let left = reach;
  let right = reach;
  let top = reach;
  let bottom = reach;
  if (config.offset.enabled) {
    const ox = clamp(config.offset.offsetXRatio, -0.15, 0.15) * c;
    const oy = clamp(config.offset.offsetYRatio, -0.15, 0.15) * c;
    left = Math.max(left, Math.max(-ox, 0) + 2);
    right = Math.max(right, Math.max(ox, 0) + 2);
    top = Math.max(top, Math.max(-oy, 0) + 2);
    bottom = Math.max(bottom, Math.max(oy, 0) + 2);
  }
  if (config.shadow.enabled && config.shadow.opacity > 0.005) {
    const [sx, sy] = shadowShift(config, p.refDim);
    const k = caster + clamp(config.shadow.blurRatio, 0, 0.15) * c * 1.45 + 2;
    left = Math.max(left, Math.max(k - sx, 0));
    right = Math.max(right, Math.max(k + sx, 0));
    top = Math.max(top, Math.max(k - sy, 0));
    bottom = Math.max(bottom, Math.max(k + sy, 0));
  }
  const e = clamp(config.extraPaddingRatio, 0, 0.15) * c + 2;
  const x0 = p.padPx + p.bbox.x;
  const y0 = p.padPx + p.bbox.y;
  const le = clamp(Math.floor(x0 - left - e), 0, p.workWidth - 1);
  const te = clamp(Math.floor(y0 - top - e), 0, p.workHeight - 1);
  const re = clamp(Math.ceil(x0 + p.bbox.width + right + e), le + 1, p.workWidth);
  const be = clamp(Math.ceil(y0 + p.bbox.height + bottom + e), te + 1, p.workHeight);
  return { x: le, y: te, width: Math.max(1, re - le), height: Math.max(1, be - te) };
}

/** "#" and 3 or 6 hex digits as 0..1 channels; anything else is the fall-back. */
export function parseColor(text: string, fallback: readonly [number, number, number]): [number, number, number] {
  const hex = text.trim().replace(/^#/, "");
  if (/^[0-9a-fA-F]{3}$/.test(hex)) return [0, 1, 2].map((i) => (parseInt(hex[i], 16) * 17) / 255) as [number, number, number];
  if (/^[0-9a-fA-F]{6}$/.test(hex)) return [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255) as [number, number, number];
  return [...fallback];
}

export const WHITE = [1, 1, 1] as const;
export const NEAR_BLACK = [0x11 / 255, 0x11 / 255, 0x11 / 255] as const;
export const BLACK = [0, 0, 0] as const;
export const SILHOUETTE = [1, 0.3, 0.31] as const;
export const INK = [0x18 / 255, 0x18 / 255, 0x1b / 255] as const;

/** Draws the dashes of the dashed style along the loops, in canvas pixels. */
export function drawDashes(
  ctx: CanvasRenderingContext2D,
  loops: readonly Loop[],
  config: OutlineConfig,
  p: Prepared,
  rect: Rect,
  pw: number,
  ph: number,
) {
  ctx.clearRect(0, 0, pw, ph);
  if (config.style !== "dashed" || loops.length === 0) return;
  const c = Math.max(1, p.refDim);
  const u = pw / rect.width;
  const v = ph / rect.height;
  const f = (u + v) / 2;
  const m = Math.max(1, clamp(config.dashStrokeRatio, 0.001, 0.05) * c * f);
  const h = Math.max(2, clamp(config.dashLengthRatio, 0.005, 0.12) * c * f);
  const g = Math.max(2, clamp(config.dashGapRatio, 0.005, 0.12) * c * f);
  const period = Math.max(h + g, 1.5 * m);
  const duty = clamp(h / (h + g), 0.15, 0.85);
  const [r, gr, b] = parseColor(config.dashColor, INK);
  ctx.strokeStyle = `rgb(${Math.round(r * 255)}, ${Math.round(gr * 255)}, ${Math.round(b * 255)})`;
  ctx.lineWidth = m;
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  for (const loop of loops) {
    if (loop.length < 3) continue;
    const pts = loop.map(([x, y]) => [(x * p.workWidth - rect.x) * u, (y * p.workHeight - rect.y) * v] as const);
    const cum = [0];
    for (let i = 0; i < pts.length; i++) {
      const [ax, ay] = pts[i];
      const [bx, by] = pts[(i + 1) % pts.length];
      cum.push(cum[i] + Math.hypot(bx - ax, by - ay));
    }
    const total = cum[pts.length];
    if (total < 2 * m) continue;
    const n = Math.max(3, Math.round(total / period));
    const spacing = total / n;
    const k = Math.max(1, Math.min(32, Math.ceil((spacing * duty) / Math.max(3, 0.8 * m))));
    const at = (s: number): readonly [number, number] => {
      const t = ((s % total) + total) % total;
      let lo = 0;
      let hi = pts.length - 1;
      while (lo < hi) {
        const mid = (lo + hi + 1) >> 1;
        if (cum[mid] <= t) lo = mid;
        else hi = mid - 1;
      }
      const [ax, ay] = pts[lo];
      const [bx, by] = pts[(lo + 1) % pts.length];
      const frac = clamp((t - cum[lo]) / Math.max(cum[lo + 1] - cum[lo], 1e-6), 0, 1);
      return [ax + frac * (bx - ax), ay + frac * (by - ay)];
    };
    ctx.beginPath();
    for (let i = 0; i < n; i++) {
      const start = i * spacing;
      for (let j = 0; j <= k; j++) {
        const [x, y] = at(start + (j / k) * spacing * duty);
        if (j === 0) ctx.moveTo(x, y);
        else ctx.lineTo(x, y);
      }
    }
    ctx.stroke();
  }
}
