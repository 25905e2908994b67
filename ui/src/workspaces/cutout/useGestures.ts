// The cutout's pointer gestures on the editing stage: a Smart press on the original becomes a point
// (exclude with the right button or Alt) or, past 6 screen pixels, a box drag; a brush press on
// either pane becomes a stroke.
import { useRef } from "react";
import { clamp } from "../../lib/format";
import type { StrokeHandlers } from "../shared/stage/EditingStage";
import type { Point } from "../shared/stage/geometry";
import * as S from "./state";
import type { CutoutModel } from "./useCutout";

export function useGestures(
  model: CutoutModel,
  setDragBox: (box: S.PromptBox | null) => void,
  setLive: (stroke: S.Stroke | null) => void,
): StrokeHandlers {
  const press = useRef<{ origin: Point; screen: Point; secondary: boolean; dragging: boolean; last: Point } | null>(null);
  const stroke = useRef<S.Stroke | null>(null);
  const inside = (p: Point): Point => ({ x: clamp(p.x, 0, model.doc?.width ?? 0), y: clamp(p.y, 0, model.doc?.height ?? 0) });
  return {
    start: (at, info) => {
      const p = inside(at);
      if (!model.doc?.sessionId || model.encoding) return false;
      if (model.tool === "ai") {
        if (info.companion) return false;
        press.current = { origin: p, screen: info.screen, secondary: info.secondary, dragging: false, last: p };
        return true;
      }
      if (info.secondary) return false;
      const mode = model.tool === "erase" ? "erase" : "keep";
      stroke.current = { mode, radius: model.radius, hardness: model.hardness, points: [[p.x, p.y]] };
      setLive({ ...stroke.current });
      return true;
    },
    move: (at, screen) => {
      const p = inside(at);
      const g = press.current;
      if (g) {
        g.last = p;
        if (!g.secondary && Math.hypot(screen.x - g.screen.x, screen.y - g.screen.y) >= S.BOX_DRAG_PX) g.dragging = true;
        if (g.dragging)
          setDragBox({
            x1: Math.min(g.origin.x, p.x),
            y1: Math.min(g.origin.y, p.y),
            x2: Math.max(g.origin.x, p.x),
            y2: Math.max(g.origin.y, p.y),
          });
        return;
      }
      const s = stroke.current;
      if (s && S.extend(s, p)) setLive({ ...s, points: [...s.points] });
    },
    end: () => {
      const g = press.current;
      press.current = null;
      setDragBox(null);
      if (g) {
        const present = model.present;
        if (g.dragging) {
          const box = S.boxFrom(g.origin, g.last);
          if (box) model.edit(S.withBox(present, box));
        } else model.edit(S.withPoint(present, { x: g.origin.x, y: g.origin.y, label: g.secondary ? 0 : 1 }));
        return;
      }
      const s = stroke.current;
      stroke.current = null;
      setLive(null);
      if (s) model.edit(S.withStroke(model.present, s));
    },
  };
}
