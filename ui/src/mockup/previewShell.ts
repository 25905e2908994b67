// The drawn browser bars of the preview: buttons, fields and address text with the renderer's
// geometry and colours.
import { roundHalfAway, type DeviceSelection, type ShellVariant } from "./layout";

type Ctx = CanvasRenderingContext2D;
const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), hi);

export function roundedRect(ctx: Ctx, x: number, y: number, w: number, h: number, r: number) {
  const rr = Math.max(Math.min(r, w / 2, h / 2), 0);
  ctx.beginPath();
  ctx.roundRect(x, y, w, h, rr);
}

export const DARK = new Set<ShellVariant>(["safari-dark", "chrome-dark", "minimal-dark"]);
export const BASE: Record<ShellVariant, string> = {
  "safari-light": "#F3F4F6",
  "safari-dark": "#26272B",
  "chrome-light": "#DEE1E6",
  "chrome-dark": "#202124",
  "minimal-light": "#F3F4F6",
  "minimal-dark": "#26272B",
  "card-plain": "transparent",
};

export function drawBar(ctx: Ctx, sel: Extract<DeviceSelection, { kind: "procedural" }>, dw: number, bh: number) {
  const dark = DARK.has(sel.shell);
  const chrome = sel.shell.startsWith("chrome"),
    safari = sel.shell.startsWith("safari");
  const ts = chrome ? 0.48 * bh : bh;
  const cy = chrome ? 0.52 * ts : 0.5 * bh;
  const spacing = clamp((chrome ? 0.65 : 0.52) * ts, 10, 28),
    rd = clamp((chrome ? 0.21 : 0.16) * ts, 3, 9);
  const x0 = clamp((chrome ? 0.55 : 0.48) * ts, 10, 26);
  ["#FF5F56", "#FFBD2E", "#27C93F"].forEach((colour, i) => {
    ctx.beginPath();
    ctx.arc(x0 + i * spacing, cy, rd, 0, Math.PI * 2);
    ctx.fillStyle = colour;
    ctx.fill();
  });
  const text = sel.addressBarText.trim();
  const drawText = (fontSize: number, cx: number, cyText: number, maxWidth: number) => {
    if (fontSize < 6 || maxWidth < 12 || !text) return;
    ctx.save();
    ctx.beginPath();
    ctx.rect(cx - maxWidth / 2, cyText - fontSize, maxWidth, 2 * fontSize);
    ctx.clip();
    ctx.font = `500 ${fontSize}px system-ui, sans-serif`;
    ctx.fillStyle = dark ? "#C4C8D0" : "#525862";
    ctx.textBaseline = "middle";
    const width = ctx.measureText(text).width;
    ctx.fillText(text, cx - Math.min(maxWidth, width) / 2, cyText);
    ctx.restore();
  };
  if (chrome) {
    const tsR = roundHalfAway(0.48 * bh),
      tab = dark ? "#35363A" : "#FFFFFF";
    ctx.fillStyle = tab;
    roundedRect(ctx, x0 + 3 * spacing + 4, Math.max(0.16 * tsR, 4), clamp(0.24 * dw, 96, 260), tsR, clamp(0.24 * tsR, 4, 10));
    ctx.fill();
    const tb = Math.max(bh - tsR, 1);
    ctx.fillRect(0, tsR, dw, tb);
    const m = clamp(0.09 * dw, 40, 120),
      bw = Math.max(dw - 2 * m, 80),
      hb = Math.max(0.64 * tb, 16),
      by = tsR + (tb - hb) / 2;
    ctx.fillStyle = dark ? "#202124" : "#F1F3F4";
    roundedRect(ctx, m, by, bw, hb, hb / 2);
    ctx.fill();
    drawText(clamp(0.48 * hb, 10, 22), m + bw / 2, by + hb / 2, bw - 24);
  } else if (safari) {
    const fw = Math.min(Math.max(0.44 * dw, 120), 0.62 * dw),
      fh = Math.max(0.58 * bh, 16);
    ctx.fillStyle = dark ? "#383A40" : "#E5E7EB";
    roundedRect(ctx, (dw - fw) / 2, (bh - fh) / 2, fw, fh, 0.28 * fh);
    ctx.fill();
    if (text) drawText(clamp(0.48 * fh, 10, 22), dw / 2, bh / 2, fw - 20);
    else {
      const pw = Math.max(0.34 * fw, 36),
        ph = Math.max(0.22 * fh, 4);
      ctx.fillStyle = dark ? "#5E626C" : "#B4BAC4";
      roundedRect(ctx, (dw - pw) / 2, (bh - ph) / 2, pw, ph, ph / 2);
      ctx.fill();
    }
  } else {
    drawText(clamp(0.34 * bh, 10, 22), dw / 2, bh / 2, 0.56 * dw);
  }
  ctx.fillStyle = dark ? "rgba(255,255,255,0.09)" : "rgba(0,0,0,0.09)";
  ctx.fillRect(0, Math.max(bh - 1, 0), dw, 1);
}
