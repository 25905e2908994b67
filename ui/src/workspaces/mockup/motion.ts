// Motion on the stage: framing changes glide on a spring and background or device changes
// cross-fade; both are skipped when the system asks for reduced motion.
import { useEffect, useRef, useState } from "react";
import type { Slot } from "./state";

const STIFFNESS = 340;
const DAMPING = 32;
const KEYS = ["deviceScale", "offsetX", "offsetY", "rotationDeg"] as const;
type Framing = [number, number, number, number];

export const reducedMotion = () => typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;

// One step of a damped spring towards the target (unit mass).
export function springStep(pos: number, vel: number, target: number, dt: number): [number, number] {
  const next = vel + (-STIFFNESS * (pos - target) - DAMPING * vel) * dt;
  return [pos + next * dt, next];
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
    let last = performance.now();
    let frame = 0;
    const tick = (now: number) => {
      const dt = Math.min(0.032, (now - last) / 1000);
      last = now;
      let moving = false;
      slots.forEach((s, i) => {
        const m = known.get(s.id)!;
        for (let k = 0; k < 4; k++) {
          [m.pos[k], m.vel[k]] = springStep(m.pos[k], m.vel[k], targets[i][k], dt);
          if (Math.abs(m.pos[k] - targets[i][k]) < 1e-4 && Math.abs(m.vel[k]) < 1e-3) [m.pos[k], m.vel[k]] = [targets[i][k], 0];
          else moving = true;
        }
      });
      setFrame((n) => n + 1);
      if (moving) frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [signature, direct]); // eslint-disable-line react-hooks/exhaustive-deps
  return slots.map((s) => {
    const m = motion.current.get(s.id);
    if (!m) return s;
    return { ...s, settings: { ...s.settings, deviceScale: m.pos[0], offsetX: m.pos[1], offsetY: m.pos[2], rotationDeg: m.pos[3] } };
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
