// The framing planner of the automatic crop, pure: the crop box, output size and marks the back
// end will compute from the same settings (so every card shows its crop before the run), the
// dragging of the box, and the mode object a request sends.
import type { ResizeMode } from "../state";
import { clamp } from "../../../lib/format";

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export type SubjectSource = "visionSaliency" | "visionForeground" | "fallbackCenter" | "birefnet" | "alpha";
export interface Detection {
  subject: Rect;
  centroid?: { x: number; y: number };
  faces: Rect[];
  source: SubjectSource;
  confidence?: number;
}

export type Strategy = "fitSubject" | "smartCover";
export type SizeKind = "fixedSize" | "fixedRatio" | "fitContent";
export interface AutoSettings {
  strategy: Strategy;
  sizeKind: SizeKind;
  width: number;
  height: number;
  ratioW: number;
  ratioH: number;
  marginPercent: number;
  marginUnit: "percent" | "px";
  marginPx: number;
  overflow: "clampInside" | "padCanvas";
  transparentPad: boolean;
  protectFaces: boolean;
  withoutEnlargement: boolean;
}

export interface Plan {
  box: Rect; // source pixels, not rounded; may reach past the image when padded
  outputWidth: number;
  outputHeight: number;
  scale: number;
  notEnlarged: boolean;
  padded: boolean;
  marginClamped: boolean;
  subjectNearEdge: boolean;
  fallbackCenter: boolean;
}

const EDGE = 0.5;
const atLeast1 = (v: number) => Math.max(1, v);
const side = (v: number) => Math.max(1, Math.round(Number.isFinite(v) ? v : 1));

export function aspectOf(s: Pick<AutoSettings, "sizeKind" | "width" | "height" | "ratioW" | "ratioH">): number | null {
  if (s.sizeKind === "fixedSize") return atLeast1(s.width) / atLeast1(s.height);
  if (s.sizeKind === "fixedRatio") return atLeast1(s.ratioW) / atLeast1(s.ratioH);
  return null;
}

// Pad canvas is in effect only where the box is framed with margins.
export const padsCanvas = (s: AutoSettings): boolean =>
  s.overflow === "padCanvas" && (s.strategy === "fitSubject" || s.sizeKind === "fitContent");

const reachesOut = (b: Rect, w: number, h: number) => b.x < -EDGE || b.y < -EDGE || b.x + b.width > w + EDGE || b.y + b.height > h + EDGE;

const union = (rects: Rect[]): Rect => {
  const left = Math.min(...rects.map((r) => r.x)),
    top = Math.min(...rects.map((r) => r.y));
  const right = Math.max(...rects.map((r) => r.x + r.width)),
    bottom = Math.max(...rects.map((r) => r.y + r.height));
  return { x: left, y: top, width: atLeast1(right - left), height: atLeast1(bottom - top) };
};

// One axis of the face rule: the box (start p, length b) keeps the faces (start f, length g) in view.
export function followFaces(p: number, b: number, f: number, g: number): number {
  if (g > b) return f + g / 2 - b / 2;
  if (f < p) return f;
  if (f + g > p + b) return f + g - b;
  return p;
}

function subjectBox(d: Detection, w: number, h: number): Rect {
  const sx = clamp(d.subject.x, 0, w - 1),
    sy = clamp(d.subject.y, 0, h - 1);
  const right = Math.min(Math.max(d.subject.x + d.subject.width, sx + 1), w);
  const bottom = Math.min(Math.max(d.subject.y + d.subject.height, sy + 1), h);
  return { x: sx, y: sy, width: atLeast1(right - sx), height: atLeast1(bottom - sy) };
}

function faceBox(d: Detection, w: number, h: number): Rect | null {
  const faces = d.faces.filter((f) => f.width > 0 && f.height > 0 && Number.isFinite(f.width) && Number.isFinite(f.height));
  if (faces.length === 0) return null;
  return union(
    faces.map((f) => {
      const left = Math.max(f.x - 0.15 * f.width, 0),
        top = Math.max(f.y - 0.35 * f.height, 0);
      const right = Math.min(f.x + 1.15 * f.width, w),
        bottom = Math.min(f.y + 1.2 * f.height, h);
      return { x: left, y: top, width: atLeast1(right - left), height: atLeast1(bottom - top) };
    }),
  );
}

export function centreDetection(w: number, h: number): Detection {
  return {
    subject: { x: 0.15 * w, y: 0.15 * h, width: atLeast1(0.7 * w), height: atLeast1(0.7 * h) },
    faces: [],
    source: "fallbackCenter",
  };
}

export function planAutoCrop(w: number, h: number, detection: Detection | null, s: AutoSettings, custom: Rect | null): Plan | null {
  if (!(w > 0 && h > 0)) return null;
  const d = detection ?? centreDetection(w, h);
  const plan: Plan = {
    box: { x: 0, y: 0, width: 1, height: 1 },
    outputWidth: 1,
    outputHeight: 1,
    scale: 1,
    notEnlarged: false,
    padded: false,
    marginClamped: false,
    subjectNearEdge: false,
    fallbackCenter: d.source === "fallbackCenter",
  };
  const A = aspectOf(s);
  let box: Rect;
  if (custom) {
    box = { ...custom, width: atLeast1(custom.width), height: atLeast1(custom.height) };
    plan.padded = reachesOut(box, w, h);
  } else {
    const S = subjectBox(d, w, h);
    const F = s.protectFaces ? faceBox(d, w, h) : null;
    const U = F ? union([S, F]) : S;
    const clampIn = (b: Rect) => {
      const x = clamp(b.x, 0, Math.max(0, w - b.width)),
        y = clamp(b.y, 0, Math.max(0, h - b.height));
      if (Math.abs(x - b.x) > EDGE || Math.abs(y - b.y) > EDGE) plan.subjectNearEdge = true;
      return { ...b, x, y };
    };
    const faceRule = (b: Rect) =>
      F ? { ...b, x: followFaces(b.x, b.width, F.x, F.width), y: followFaces(b.y, b.height, F.y, F.height) } : b;
    if (s.strategy === "smartCover" && A !== null) {
      const bw = Math.min(w, h * A),
        bh = bw / A;
      const cx = F ? 0.65 * (S.x + S.width / 2) + 0.35 * (F.x + F.width / 2) : S.x + S.width / 2;
      const cy = F ? 0.4 * (S.y + S.height / 2) + 0.6 * (F.y + 0.45 * F.height) : S.y + S.height / 2;
      box = clampIn(faceRule({ x: cx - bw / 2, y: cy - bh / 2, width: bw, height: bh }));
    } else {
      const m = clamp(Number.isFinite(s.marginPercent) ? s.marginPercent : 10, 0, 45) / 100;
      let bw: number, bh: number;
      if (A !== null) {
        const t = Math.max(0.1, 1 - 2 * m);
        const rw = U.width / t,
          rh = U.height / t;
        [bw, bh] = rw / rh >= A ? [rw, rw / A] : [rh * A, rh];
      } else {
        const margin = s.marginUnit === "px" ? Math.max(0, s.marginPx) : Math.max(U.width, U.height) * m;
        ((bw = U.width + 2 * margin), (bh = U.height + 2 * margin));
      }
      const cx = U.x + U.width / 2,
        cy = U.y + U.height / 2;
      box = { x: cx - bw / 2, y: cy - bh / 2, width: bw, height: bh };
      if (padsCanvas(s)) {
        plan.padded = reachesOut(box, w, h);
      } else {
        if (bw > w || bh > h) {
          plan.marginClamped = true;
          if (A !== null) {
            const k = Math.min(w / bw, h / bh);
            const sw = atLeast1(bw * k),
              sh = atLeast1(bh * k);
            box = faceRule({ x: cx - sw / 2, y: cy - sh / 2, width: sw, height: sh });
          } else {
            const left = Math.max(box.x, 0),
              top = Math.max(box.y, 0);
            box = { x: left, y: top, width: atLeast1(Math.min(box.x + bw, w) - left), height: atLeast1(Math.min(box.y + bh, h) - top) };
          }
        }
        box = clampIn(box);
      }
    }
  }
  plan.box = box;
  ((plan.outputWidth = side(box.width)), (plan.outputHeight = side(box.height)));
  if (s.sizeKind === "fixedSize") {
    const W = atLeast1(Math.round(s.width)),
      H = atLeast1(Math.round(s.height));
    plan.scale = Math.max(W / box.width, H / box.height);
    if (s.withoutEnlargement && plan.scale > 1.0001) {
      const k = Math.min(1, box.width / W, box.height / H);
      ((plan.outputWidth = side(W * k)), (plan.outputHeight = side(H * k)));
      plan.scale = Math.max(plan.outputWidth / box.width, plan.outputHeight / box.height);
      plan.notEnlarged = true;
    } else {
      ((plan.outputWidth = W), (plan.outputHeight = H));
    }
  }
  return plan;
}

export type Corner = "nw" | "ne" | "sw" | "se";
export interface BoxDrag {
  start: Rect;
  handle: Corner | "move";
  dx: number; // image pixels
  dy: number;
}

// The box after a drag: moved (at least 15 % over the image when padding, else inside it), or
// resized from a corner with the opposite corner fixed, never below the smallest side.
export function dragAutoBox(drag: BoxDrag, w: number, h: number, aspect: number | null, pad: boolean): Rect {
  const { start: b0, handle, dx, dy } = drag;
  if (handle === "move") {
    const x = pad ? clamp(b0.x + dx, -0.85 * b0.width, w - 0.15 * b0.width) : clamp(b0.x + dx, 0, Math.max(0, w - b0.width));
    const y = pad ? clamp(b0.y + dy, -0.85 * b0.height, h - 0.15 * b0.height) : clamp(b0.y + dy, 0, Math.max(0, h - b0.height));
    return { ...b0, x, y };
  }
  const o = Math.max(16, 0.05 * Math.min(w, h));
  const east = handle === "ne" || handle === "se",
    north = handle === "nw" || handle === "ne";
  const right0 = b0.x + b0.width,
    bottom0 = b0.y + b0.height;
  let bw = east ? Math.max(o, b0.width + dx) : Math.max(o, b0.width - dx);
  let bh = aspect !== null ? bw / aspect : north ? Math.max(o, b0.height - dy) : Math.max(o, b0.height + dy);
  let x = east ? b0.x : right0 - bw;
  let y = north ? bottom0 - bh : b0.y;
  if (!pad) {
    if (x < 0) ((bw += x), (x = 0));
    if (y < 0) ((bh += y), (y = 0));
    ((bw = Math.min(bw, w - x)), (bh = Math.min(bh, h - y)));
    if (aspect !== null) {
      if (bw / bh > aspect) bw = bh * aspect;
      else bh = bw / aspect;
      if (!east) x = right0 - bw;
      if (north) y = bottom0 - bh;
    }
    ((x = clamp(x, 0, Math.max(0, w - bw))), (y = clamp(y, 0, Math.max(0, h - bh))));
  }
  return { x, y, width: bw, height: bh };
}

// The box as the item keeps and sends it: whole pixels, sides at least 1.
export const roundedBox = (b: Rect): Rect => ({ x: Math.round(b.x), y: Math.round(b.y), width: side(b.width), height: side(b.height) });

type AutoCropMode = Extract<ResizeMode, { kind: "autoCrop" }>;

export function autoCropMode(s: AutoSettings, custom: Rect | null): AutoCropMode {
  const sizeSpec: AutoCropMode["sizeSpec"] =
    s.sizeKind === "fixedSize"
      ? { kind: "fixedSize", width: side(s.width), height: side(s.height) }
      : s.sizeKind === "fixedRatio"
        ? { kind: "fixedRatio", ratioW: Math.max(1, s.ratioW), ratioH: Math.max(1, s.ratioH) }
        : { kind: "fitContent" };
  return {
    kind: "autoCrop",
    strategy: s.strategy,
    sizeSpec,
    marginPercent: clamp(s.marginPercent, 0, 45),
    marginUnit: s.marginUnit,
    marginPx: Math.max(0, Math.round(s.marginPx)),
    overflow: s.overflow,
    transparentPad: s.transparentPad,
    protectFaces: s.protectFaces,
    engine: "auto",
    customRect: custom,
  };
}

// The stage's warning line: the first mark that applies, by message key.
export function planMessage(plan: Plan, custom: boolean): string | null {
  if (plan.fallbackCenter && !custom) return "crop.auto.warn.fallbackCenter";
  if (plan.padded) return "crop.auto.warn.canvasPadded";
  if (plan.marginClamped) return "crop.auto.warn.marginClamped";
  if (plan.subjectNearEdge) return "crop.auto.warn.subjectNearEdge";
  return null;
}
