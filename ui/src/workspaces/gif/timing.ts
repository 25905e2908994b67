// Which source frames the output shows and for how long, the live view's playback clock, and how
// times are written.
import { formatDecimal } from "../../lib/format";
import { effectiveOrder, type GifEditParams } from "./model";

export interface PlannedFrame {
  index: number; // into the document's frames
  delayCs: number;
}

export interface TimingPlan {
  frames: PlannedFrame[];
  count: number;
  durationMs: number;
  avgFps: number;
  dropped: number;
}

const MAX_DELAY = 65535;
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

export function timingPlan(delays: readonly number[], p: GifEditParams, trim?: { start: number; end: number } | null): TimingPlan {
  const n = delays.length;
  const d = delays.map((x) => (Number.isFinite(x) ? Math.max(1, x) : 10));
  const a = clamp(trim ? trim.start : p.trimStart, 0, Math.max(0, n - 1));
  const b = clamp(trim ? trim.end : p.trimEnd, 0, Math.max(0, n - 1));
  const s = Number.isFinite(p.speed) ? clamp(p.speed, 0.25, 4) : 1;
  const skip = clamp(Math.floor(p.frameSkip) || 1, 1, 4);
  const cap = p.maxFps !== null && p.maxFps > 0 ? p.maxFps : null;
  const order = effectiveOrder(p);

  let frames: PlannedFrame[] = [];
  for (let i = Math.min(a, b); i <= Math.max(a, b) && n > 0; i++) frames.push({ index: i, delayCs: d[i] });
  if (order === "reverse") frames.reverse();
  if (skip > 1 && frames.length > 1) {
    const grouped: PlannedFrame[] = [];
    for (let i = 0; i < frames.length; i += skip) {
      const group = frames.slice(i, i + skip);
      grouped.push({
        index: group[0].index,
        delayCs: Math.min(
          MAX_DELAY,
          group.reduce((sum, f) => sum + f.delayCs, 0),
        ),
      });
    }
    frames = grouped;
  }
  if (order === "pingPong" && frames.length >= 3) frames = [...frames, ...frames.slice(1, -1).reverse()];

  const floor = cap ? Math.max(2, Math.ceil(100 / cap)) : 2;
  let dropped = 0;
  let out: PlannedFrame[];
  if (Math.abs(s - 1) <= 0.0001 && !cap && frames.every((f) => f.delayCs >= floor)) {
    out = frames.map((f) => ({ index: f.index, delayCs: clamp(f.delayCs, 2, MAX_DELAY) }));
  } else {
    out = [];
    let acc = 0;
    frames.forEach((f, k) => {
      const scaled = f.delayCs / s;
      acc += scaled;
      if (acc >= floor - 0.000001) {
        const delayCs = Math.max(floor, Math.min(MAX_DELAY, Math.round(acc)));
        out.push({ index: f.index, delayCs });
        acc -= delayCs;
      } else if (k === frames.length - 1 && out.length === 0) {
        out.push({ index: f.index, delayCs: floor });
      } else {
        if (k === frames.length - 1) {
          const last = out[out.length - 1];
          last.delayCs = Math.min(MAX_DELAY, last.delayCs + Math.max(0, Math.round(acc)));
        }
        if (scaled < 2) dropped += 1;
      }
    });
  }
  const durationMs = out.reduce((sum, f) => sum + f.delayCs, 0) * 10;
  return {
    frames: out,
    count: out.length,
    durationMs,
    avgFps: durationMs > 0 ? Math.round((out.length * 10000) / durationMs) / 10 : 0,
    dropped,
  };
}

export interface PlaybackClock {
  position: number; // into the plan
  clockMs: number;
}

export const MAX_STEP_MS = 200;
export const MAX_FRAMES_PER_STEP = 8;

// One display frame of playback: answers the new clock and the source frame to show.
export function advancePlayback(
  plan: TimingPlan,
  shownFrame: number,
  clock: PlaybackClock,
  elapsedMs: number,
): { clock: PlaybackClock; frame: number } {
  if (plan.frames.length === 0) return { clock, frame: shownFrame };
  let position = plan.frames[clock.position]?.index === shownFrame ? clock.position : plan.frames.findIndex((f) => f.index === shownFrame);
  if (position < 0) return { clock: { position: 0, clockMs: 0 }, frame: plan.frames[0].index };
  if (plan.frames.length === 1) return { clock: { position, clockMs: 0 }, frame: plan.frames[position].index };
  let clockMs = clock.clockMs + Math.min(MAX_STEP_MS, Math.max(0, elapsedMs));
  for (let steps = 0; steps < MAX_FRAMES_PER_STEP; steps++) {
    const display = Math.max(20, plan.frames[position].delayCs * 10);
    if (clockMs <= display) break;
    clockMs -= display;
    position = (position + 1) % plan.frames.length;
  }
  return { clock: { position, clockMs }, frame: plan.frames[position].index };
}

// "00:04.2": minutes, seconds and tenths.
export function formatTimeline(ms: number): string {
  const tenths = Math.round(Math.max(0, ms) / 100);
  const pad = (v: number) => String(v).padStart(2, "0");
  return `${pad(Math.floor(tenths / 600))}:${pad(Math.floor((tenths % 600) / 10))}.${tenths % 10}`;
}

// "4.2s", "42s", "1m05s".
export function formatDuration(ms: number): string {
  if (ms < 9950) return `${formatDecimal(Math.max(0, ms) / 1000, 1, true)}s`;
  const seconds = Math.round(ms / 1000);
  if (seconds < 60) return `${seconds}s`;
  return `${Math.floor(seconds / 60)}m${String(seconds % 60).padStart(2, "0")}s`;
}
