// The live preview on a 2D canvas: the same placement, bar and fit maths as the back end's
// renderer, drawn with the canvas's own gradients, clipping and shadows (colours, shadows and text
// only approximate the export).
import { findArtBackgroundPreset } from "./artPresets";
import { BASE, DARK, drawBar, roundedRect } from "./previewShell";
import {
  placeDevice,
  roundHalfAway,
  shellBarHeight,
  type BackgroundConfig,
  type DeviceSelection,
  type DeviceSettings,
  type Placement,
  type ShadowConfig,
  type VariantEntry,
} from "./layout";

type Ctx = CanvasRenderingContext2D;
type Source = HTMLImageElement | HTMLCanvasElement;

export interface PreviewSlot {
  device: DeviceSelection;
  settings: DeviceSettings;
  zIndex: number;
  screenshot: Source | null;
  variant: VariantEntry | null; // raster devices: the variant as drawn (rotation applied)
  frame: Source | null; // raster devices: frame and mask alpha, rotation applied
  maskAlpha: Source | null;
  wallpaper?: Source | null; // the window's own wallpaper image, when it has one
  spin?: { deg: number; scale: number } | null; // an orientation flip on its way: drawn turned and scaled about the centre
}

export interface PreviewScene {
  width: number; // canvas size at export scale 1
  height: number;
  background: BackgroundConfig;
  backgroundImage: Source | null;
  shadow: ShadowConfig;
  slots: PreviewSlot[];
}

const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), hi);
const size = (s: Source) => ({ w: "naturalWidth" in s ? s.naturalWidth : s.width, h: "naturalHeight" in s ? s.naturalHeight : s.height });

function hexAlpha(hex: string, alpha: number): string {
  const h = hex.replace("#", "");
  const full =
    h.length === 3
      ? h
          .split("")
          .map((c) => c + c)
          .join("")
      : h;
  const n = parseInt(full, 16);
  return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${alpha})`;
}

function resolveShadow(c: ShadowConfig): { opacity: number; blur: number; offset: number } | null {
  const { opacity: o, blurRatio: b, offsetYRatio: f } = c;
  let p: [number, number, number];
  if (c.preset === "none") return null;
  if (c.preset === "floating") p = [clamp(1.15 * o, 0, 0.95), clamp(1.45 * b, 0.01, 0.22), Math.min(Math.max(1.65 * f, 0.01), 0.18)];
  else if (c.preset === "dramatic") p = [clamp(1.45 * o, 0, 0.95), clamp(1.8 * b, 0.015, 0.25), Math.min(Math.max(2 * f, 0.015), 0.2)];
  else p = [clamp(o, 0, 1), clamp(b, 0.005, 0.2), Math.min(Math.max(f, 0), 0.15)];
  return p[0] <= 0.001 ? null : { opacity: p[0], blur: p[1], offset: p[2] };
}

// Backgrounds in canvas units (the caller's transform maps them to preview pixels).
export function paintBackground(ctx: Ctx, W: number, H: number, bg: BackgroundConfig, image: Source | null) {
  ctx.save();
  if (bg.mode === "solid" || (bg.mode === "image" && !image)) {
    ctx.fillStyle = bg.solidColor;
    ctx.fillRect(0, 0, W, H);
  } else if (bg.mode === "gradient") {
    const art = findArtBackgroundPreset(bg.presetId);
    const angle = art ? art.angleDeg : bg.gradientAngleDeg;
    const th = (angle - 90) * 0.017453292;
    const c = Math.cos(th),
      s = Math.sin(th),
      n = Math.max(Math.abs(c) + Math.abs(s), 0.00001);
    ctx.scale(W, H);
    const g = ctx.createLinearGradient(0.5 - (c * n) / 2, 0.5 - (s * n) / 2, 0.5 + (c * n) / 2, 0.5 + (s * n) / 2);
    const stops = art
      ? art.linearStops
      : [
          { pos: 0, color: bg.gradientFrom },
          { pos: 1, color: bg.gradientTo },
        ];
    for (const stop of stops) g.addColorStop(clamp(stop.pos, 0, 1), stop.color);
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, 1, 1);
    for (const layer of art?.radials ?? []) {
      ctx.save();
      ctx.translate(layer.cx, layer.cy);
      ctx.scale(Math.max(layer.rx, 0.0001), Math.max(layer.ry, 0.0001));
      const r = ctx.createRadialGradient(0, 0, 0, 0, 0, 1);
      for (const stop of layer.stops) r.addColorStop(clamp(stop.pos, 0, 1), hexAlpha(stop.color, clamp(stop.alpha, 0, 1)));
      ctx.beginPath();
      ctx.arc(0, 0, 1, 0, Math.PI * 2);
      ctx.fillStyle = r;
      ctx.fill();
      ctx.restore();
    }
  } else if (bg.mode === "image" && image) {
    const blur = clamp(bg.imageBlur, 0, 24);
    const grow = blur > 0.2 ? Math.ceil(1.4 * blur * 2.2) : 0;
    if (blur > 0.1) ctx.filter = `blur(${((blur * Math.max(W, H)) / 1920) * 1.4}px)`;
    drawFit(ctx, image, -grow, -grow, W + 2 * grow, H + 2 * grow, "cover", 0, 0, "#000000");
  }
  ctx.restore();
}

const borderColours = new WeakMap<Source, string>();

// The letterbox colour "auto" stands for: the average of the border pixels (alpha above 16) of a
// 24 x 24 reduction, black when there are none; worked out once per image.
export function borderAverage(shot: Source): string {
  const known = borderColours.get(shot);
  if (known) return known;
  const c = document.createElement("canvas");
  c.width = c.height = 24;
  const ctx = c.getContext("2d", { willReadFrequently: true })!;
  ctx.drawImage(shot, 0, 0, 24, 24);
  const d = ctx.getImageData(0, 0, 24, 24).data;
  const sum = [0, 0, 0];
  let count = 0;
  for (let y = 0; y < 24; y++) {
    for (let x = 0; x < 24; x++) {
      const i = (y * 24 + x) * 4;
      if ((x > 0 && x < 23 && y > 0 && y < 23) || d[i + 3] <= 16) continue;
      ((sum[0] += d[i]), (sum[1] += d[i + 1]), (sum[2] += d[i + 2]));
      count++;
    }
  }
  const colour = count ? `rgb(${sum.map((v) => Math.floor(v / count)).join(", ")})` : "#000000";
  borderColours.set(shot, colour);
  return colour;
}

function drawFit(
  ctx: Ctx,
  shot: Source,
  x: number,
  y: number,
  a: number,
  b: number,
  fit: string,
  panX: number,
  panY: number,
  fill: string,
) {
  const { w: sw, h: sh } = size(shot);
  if (fit === "stretch") return ctx.drawImage(shot, x, y, a, b);
  if (fit === "contain") {
    ctx.fillStyle = fill.trim().toLowerCase() === "auto" ? borderAverage(shot) : fill;
    ctx.fillRect(x, y, a, b);
    const k = Math.min(a / sw, b / sh);
    const w2 = Math.min(a, Math.max(roundHalfAway(k * sw), 1)),
      h2 = Math.min(b, Math.max(roundHalfAway(k * sh), 1));
    return ctx.drawImage(shot, x + Math.floor((a - w2) / 2), y + Math.floor((b - h2) / 2), w2, h2);
  }
  const target = a / b;
  const [cw, ch] = sw / sh > target ? [target * sh, sh] : [sw, sw / target];
  const slackX = Math.max(sw - cw, 0),
    slackY = Math.max(sh - ch, 0);
  const ox = clamp(((clamp(panX, -1, 1) + 1) * slackX) / 2, 0, slackX),
    oy = clamp(((clamp(panY, -1, 1) + 1) * slackY) / 2, 0, slackY);
  ctx.drawImage(shot, ox, oy, cw, ch, x, y, a, b);
}

// The screen content: a fitted screenshot, or a window over its backdrop.
function drawScreen(ctx: Ctx, scene: PreviewScene, slot: PreviewSlot, x: number, y: number, w: number, h: number, inset: number) {
  const s = slot.settings;
  if (!slot.screenshot) {
    ctx.fillStyle = "#1f2430";
    ctx.fillRect(x, y, w, h);
    return;
  }
  if (s.screenFit !== "window")
    return drawFit(ctx, slot.screenshot, x, y, w, h, s.screenFit, s.screenPanX, s.screenPanY, s.containFillColor);
  const backdrop =
    s.screenBgSource === "matchCanvas" && scene.background.mode !== "transparent"
      ? scene.background
      : s.screenBackground.mode !== "transparent"
        ? s.screenBackground
        : null;
  ctx.save();
  ctx.translate(x, y);
  ctx.beginPath();
  ctx.rect(0, 0, w, h);
  ctx.clip();
  paintBackground(
    ctx,
    w,
    h,
    backdrop ?? { ...s.screenBackground, mode: "gradient", presetId: "cosmic-aurora" },
    backdrop === scene.background ? scene.backgroundImage : (slot.wallpaper ?? null),
  );
  const { w: sw, h: sh } = size(slot.screenshot);
  const n = s.screenAvoidNotch ? Math.min(inset, Math.floor(h / 4)) : 0;
  const AW = Math.max(w, 1),
    AH = Math.max(h - n, 1);
  const k = Math.min(AW / sw, AH / sh),
    ws = clamp(s.screenWindowScale, 0.4, 1);
  const ww = Math.min(AW, Math.max(roundHalfAway(sw * k * ws), 1)),
    wh = Math.min(AH, Math.max(roundHalfAway(sh * k * ws), 1));
  const wx = roundHalfAway(Math.max(AW - ww, 0) * 0.5 * (clamp(s.screenPanX, -1, 1) + 1));
  const wy = roundHalfAway(n + Math.max(AH - wh, 0) * 0.5 * (clamp(s.screenPanY, -1, 1) + 1));
  const r = Math.min((clamp(s.screenWindowRadius, 0, 24) * Math.max(w, h)) / 1920, Math.min(ww, wh) / 2);
  roundedRect(ctx, wx, wy, ww, wh, r);
  if (s.screenWindowShadow) {
    ctx.shadowColor = "rgba(0,0,0,0.27)";
    ctx.shadowBlur = Math.max(ww, wh) * 0.032 * 1.4;
    ctx.shadowOffsetY = Math.max(ww, wh) * 0.018;
    ctx.fillStyle = "#000";
    ctx.fill();
    ctx.shadowColor = "transparent";
  }
  ctx.clip();
  ctx.drawImage(slot.screenshot, wx, wy, ww, wh);
  ctx.restore();
}

// The natural size of a slot's device: the frame, or the screenshot with its bar.
export function naturalSize(slot: PreviewSlot): { w: number; h: number } {
  if (slot.device.kind === "raster") {
    const f = slot.variant?.frameSize;
    return { w: f?.width ?? 1280, h: f?.height ?? 800 };
  }
  const shot = slot.screenshot ? size(slot.screenshot) : { w: 1280, h: 800 };
  return { w: shot.w, h: shot.h + shellBarHeight(slot.device.shell, shot.w) };
}

export function slotPlacement(scene: PreviewScene, slot: PreviewSlot): Placement {
  const n = naturalSize(slot);
  return placeDevice(n.w, n.h, scene.width, scene.height, slot.settings);
}

// The device at its drawn size, on its own canvas.
function deviceImage(scene: PreviewScene, slot: PreviewSlot, p: Placement, k: number): HTMLCanvasElement {
  const c = document.createElement("canvas");
  c.width = Math.max(1, Math.round(p.width * k));
  c.height = Math.max(1, Math.round(p.height * k));
  const ctx = c.getContext("2d")!;
  ctx.scale(k, k);
  const dw = p.width,
    dh = p.height;
  const sel = slot.device;
  if (sel.kind === "raster") {
    const v = slot.variant;
    if (!v || !slot.frame) {
      ctx.fillStyle = "#1f2430";
      roundedRect(ctx, 0, 0, dw, dh, Math.min(dw, dh) * 0.08);
      ctx.fill();
      // A frame that could not be had leaves the screenshot in its screen's place.
      if (v) {
        const sx = dw / v.frameSize.width,
          sy = dh / v.frameSize.height;
        drawScreen(
          ctx,
          scene,
          slot,
          v.screen.x * sx,
          v.screen.y * sy,
          v.screen.width * sx,
          v.screen.height * sy,
          (v.safeInsets?.top ?? 0) * sy,
        );
      }
      return c;
    }
    const sx = dw / v.frameSize.width,
      sy = dh / v.frameSize.height;
    const scr = v.screen;
    drawScreen(ctx, scene, slot, scr.x * sx, scr.y * sy, scr.width * sx, scr.height * sy, (v.safeInsets?.top ?? 0) * sy);
    if (slot.maskAlpha) {
      ctx.globalCompositeOperation = "destination-in";
      ctx.drawImage(slot.maskAlpha, 0, 0, dw, dh);
      ctx.globalCompositeOperation = "source-over";
    }
    ctx.drawImage(slot.frame, 0, 0, dw, dh);
    return c;
  }
  const shot = slot.screenshot ? size(slot.screenshot) : { w: 1280, h: 800 };
  const v = dw / shot.w;
  const bh = roundHalfAway(v * shellBarHeight(sel.shell, shot.w));
  const contentH = Math.max(dh - bh, 1);
  const radius =
    sel.shell === "card-plain"
      ? Math.min((clamp(sel.cornerRadius, 0, 48) * Math.max(scene.width, scene.height)) / 1920, Math.min(dw, contentH) / 2)
      : clamp(v * sel.cornerRadius, 0, 64);
  roundedRect(ctx, 0, 0, dw, dh, sel.shell === "card-plain" ? radius : Math.min(radius, dw / 2, 64));
  ctx.clip();
  if (sel.shell === "card-plain") {
    if (slot.screenshot) ctx.drawImage(slot.screenshot, 0, 0, dw, contentH);
  } else {
    ctx.fillStyle = BASE[sel.shell];
    ctx.fillRect(0, 0, dw, dh);
    drawScreen(ctx, scene, slot, 0, bh, dw, contentH, 0);
    if (bh > 0) drawBar(ctx, sel, dw, bh);
  }
  if (sel.showBorder) {
    ctx.strokeStyle = DARK.has(sel.shell) ? "rgba(255,255,255,0.16)" : "rgba(0,0,0,0.12)";
    ctx.lineWidth = 1;
    roundedRect(ctx, 0.5, 0.5, dw - 1, dh - 1, radius);
    ctx.stroke();
  }
  return c;
}

// Draws the whole scene into `canvas`, whose size sets the preview's resolution.
export function drawScene(canvas: HTMLCanvasElement, scene: PreviewScene) {
  const ctx = canvas.getContext("2d");
  if (!ctx) return;
  const k = canvas.width / scene.width;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  ctx.setTransform(k, 0, 0, k, 0, 0);
  if (scene.background.mode !== "transparent") paintBackground(ctx, scene.width, scene.height, scene.background, scene.backgroundImage);
  const ordered = [...scene.slots].sort((a, b) => a.zIndex - b.zIndex);
  const shadow = resolveShadow(scene.shadow);
  for (const slot of ordered) {
    const p = slotPlacement(scene, slot);
    const image = deviceImage(scene, slot, p, k);
    const angle = clamp(slot.settings.rotationDeg, -45, 45);
    ctx.save();
    ctx.translate(p.x + p.width / 2, p.y + p.height / 2);
    if (Math.abs(angle) >= 0.001) ctx.rotate((angle * Math.PI) / 180);
    if (slot.spin) {
      ctx.rotate((slot.spin.deg * Math.PI) / 180);
      ctx.scale(slot.spin.scale, slot.spin.scale);
    }
    const L = Math.max(p.width, p.height);
    const passes = shadow
      ? [
          { alpha: shadow.opacity * 0.78, blur: Math.max(2, L * shadow.blur * 1.4), offset: L * shadow.offset },
          { alpha: shadow.opacity * 0.45, blur: Math.max(1, L * shadow.blur * 0.4), offset: 0.22 * L * shadow.offset },
        ]
      : [];
    for (const pass of passes) {
      ctx.save();
      ctx.shadowColor = `rgba(0,0,0,${pass.alpha})`;
      ctx.shadowBlur = pass.blur * k;
      // Straight down on the canvas whatever the device's angle.
      ctx.shadowOffsetY = pass.offset * k;
      ctx.drawImage(image, -p.width / 2, -p.height / 2, p.width, p.height);
      ctx.restore();
    }
    if (!passes.length) ctx.drawImage(image, -p.width / 2, -p.height / 2, p.width, p.height);
    ctx.restore();
  }
}
