// Motion on the stage: framing changes glide on a spring, an orientation flip spins the device and
// background or device changes cross-fade; all are skipped when the system asks for reduced motion.
import { useEffect, useRef, useState } from "react";
import type { Slot } from "./state";

type Spring = { stiffness: number; damping: number };
const GLIDE: Spring = { stiffness: 340, damping: 32 };
export const SPIN: Spring = { stiffness: 290, damping: 28 };
const KEYS = ["deviceScale", "offsetX", "offsetY", "rotationDeg"] as const;
type Framing = [number, number, number, number];

export const reducedMotion = () => typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;

// One step of a damped spring towards the target (unit mass).
export function springStep(pos: number, vel: number, target: number, dt: number, spring = GLIDE): [number, number] {
  const next = vel + (-spring.stiffness * (pos - target) - spring.damping * vel) * dt;
  return [pos + next * dt, next];
}

// Steps every value in `pos` towards its target; false once all have settled on their targets.
function stepAll(pos: number[], vel: number[], targets: readonly number[], dt: number, spring: Spring): boolean {
  let moving = false;
  for (let k = 0; k < pos.length; k++) {
    [pos[k], vel[k]] = springStep(pos[k], vel[k], targets[k], dt, spring);
    if (Math.abs(pos[k] - targets[k]) < 1e-4 && Math.abs(vel[k]) < 1e-3) [pos[k], vel[k]] = [targets[k], 0];
    else moving = true;
  }
  return moving;
}

// Calls `tick` with the seconds since the last frame on every animation frame while it returns true.
function runFrames(tick: (dt: number) => boolean): () => void {
  let last = performance.now();
  let frame = 0;
  const step = (now: number) => {
    const dt = Math.min(0.032, (now - last) / 1000);
    last = now;
    if (tick(dt)) frame = requestAnimationFrame(step);
  };
  frame = requestAnimationFrame(step);
  return () => cancelAnimationFrame(frame);
}

// The slots with their framing on its way to the values set; `direct` (a drag) follows at once.
export function useSpringFraming(slots: readonly Slot[], direct: boolean): readonly Slot[] {
  const motion = useRef(new Map<string, { pos: Framing; vel: Framing }>());
  const [, setFrame] = useState(0);
  const targets = slots.map((s) => KEYS.map((k) => s.settings[k]) as Framing);
  const signature = targets.map((t) => t.join(",")).join("|");
  useEffect(() => {
    const known = motion.current;
    for (const id of [...known.keys()]) if (!slots.some((s) => s.id === id)) known.delete(id);
    slots.forEach((s, i) => {
      if (!known.has(s.id) || direct || reducedMotion()) known.set(s.id, { pos: [...targets[i]], vel: [0, 0, 0, 0] });
    });
    return runFrames((dt) => {
      let moving = false;
      slots.forEach((s, i) => {
        const m = known.get(s.id)!;
        if (stepAll(m.pos, m.vel, targets[i], dt, GLIDE)) moving = true;
      });
      setFrame((n) => n + 1);
      return moving;
    });
  }, [signature, direct]); // eslint-disable-line react-hooks/exhaustive-deps
  return slots.map((s) => {
    const m = motion.current.get(s.id);
    if (!m) return s;
    return { ...s, settings: { ...s.settings, deviceScale: m.pos[0], offsetX: m.pos[1], offsetY: m.pos[2], rotationDeg: m.pos[3] } };
  });
}

// The turn and extra scale a device is drawn with while it spins into a new orientation.
export type Spin = { deg: number; scale: number };
type Box = { width: number; height: number };
const isLandscape = (b: Box) => (b.width === b.height ? null : b.width > b.height);

// Where a spin starts when a device drawn as `before` is drawn as `after`: turned back a quarter so it
// stands as it stood, at the size it had; null when its orientation did not change.
export function flipSpinStart(before: Box, after: Box): Spin | null {
  const was = isLandscape(before),
    now = isLandscape(after);
  if (was === null || now === null || was === now) return null;
  const scale = Math.min(Math.max(Math.max(before.width, before.height) / Math.max(after.width, after.height), 0.55), 1.85);
  return { deg: now ? 90 : -90, scale };
}

// The spin of every slot whose device was flipped to the other orientation, settling at no turn and
// full size. Found while rendering, so the first frame drawn after a flip already stands as before.
// A slot whose `device` is null (a shell shaped by its screenshot) never spins.
export function useFlipSpin(slots: readonly ({ id: string; device: string | null } & Box)[]): readonly (Spin | null)[] {
  const seen = useRef(new Map<string, { device: string | null; box: Box; pos: number[]; vel: number[] }>());
  const flips = useRef(0);
  const [, setFrame] = useState(0);
  const known = seen.current;
  for (const id of [...known.keys()]) if (!slots.some((s) => s.id === id)) known.delete(id);
  for (const s of slots) {
    const prev = known.get(s.id);
    const same = s.device !== null && prev?.device === s.device;
    const start = same && !reducedMotion() ? flipSpinStart(prev!.box, s) : null;
    if (start) flips.current += 1;
    known.set(s.id, {
      device: s.device,
      box: { width: s.width, height: s.height },
      pos: start ? [start.deg, start.scale] : same ? prev!.pos : [0, 1],
      vel: start || !same ? [0, 0] : prev!.vel,
    });
  }
  const generation = flips.current;
  useEffect(() => {
    if (!generation) return;
    return runFrames((dt) => {
      let moving = false;
      for (const m of known.values()) if (stepAll(m.pos, m.vel, [0, 1], dt, SPIN)) moving = true;
      setFrame((n) => n + 1);
      return moving;
    });
  }, [generation]); // eslint-disable-line react-hooks/exhaustive-deps
  return slots.map((s) => {
    const m = known.get(s.id)!;
    return m.pos[0] !== 0 || m.pos[1] !== 1 ? { deg: m.pos[0], scale: m.pos[1] } : null;
  });
}

// Fades a copy of what the canvas showed before a background or device change.
export function crossFade(from: HTMLCanvasElement, cover: HTMLCanvasElement | null, ms: number) {
  if (!cover || reducedMotion() || from.width === 0) return;
  cover.width = from.width;
  cover.height = from.height;
  cover.getContext("2d")?.drawImage(from, 0, 0);
  cover.style.transition = "none";
  cover.style.opacity = "1";
  void cover.offsetWidth; // starts the transition from full opacity
  cover.style.transition = `opacity ${ms}ms cubic-bezier(0.33, 1, 0.68, 1)`;
  cover.style.opacity = "0";
}
