// The cut lines of a plan over its picture, in image pixels scaled to the box with strokes of a
// constant screen width: each inner cut dark first and light over it, so that it shows on any
// picture. The large preview also numbers its tiles where they are big enough to hold a label.
import { Fragment } from "react";
import { tileNumber, type SplitPlan } from "./plan";

const LARGE = { dark: 2.6, light: 1.15, dash: "5 3" };
const SMALL = { dark: 1.8, light: 0.9, dash: undefined };
const LABEL_MIN = { w: 24, h: 20 };
const LABEL_FULL = { w: 42, h: 32 };
const LABELLED_TILES = { min: 2, max: 100 };

export const hasInnerCuts = (plan: SplitPlan): boolean => plan.valid && (plan.xCuts.length > 2 || plan.yCuts.length > 2);

/**
 * `fit` is how the box holds the picture: "meet" for a picture fitted inside the box (cards),
 * "none" for a box of exactly the picture's drawn size (the large preview).
 */
export function CutLines({
  plan,
  width,
  height,
  small,
  fit,
}: {
  plan: SplitPlan;
  width: number;
  height: number;
  small: boolean;
  fit: "meet" | "none";
}) {
  if (!hasInnerCuts(plan) || width <= 0 || height <= 0) return null;
  const pen = small ? SMALL : LARGE;
  const inner = (cuts: readonly number[]) => cuts.slice(1, -1);
  const lines = [
    ...inner(plan.xCuts).map((x) => ({ key: `x${x}`, x1: x, y1: 0, x2: x, y2: height })),
    ...inner(plan.yCuts).map((y) => ({ key: `y${y}`, x1: 0, y1: y, x2: width, y2: y })),
  ];
  return (
    <svg
      className="split-cuts"
      viewBox={`0 0 ${width} ${height}`}
      preserveAspectRatio={fit === "meet" ? "xMidYMid meet" : "none"}
      aria-hidden="true"
      data-testid="split-cuts"
      data-cuts={lines.length}
    >
      {lines.map(({ key, ...at }) => (
        <Fragment key={key}>
          <line {...at} stroke="rgba(0,0,0,0.72)" strokeWidth={pen.dark} vectorEffect="non-scaling-stroke" />
          <line
            {...at}
            stroke="rgba(255,255,255,0.95)"
            strokeWidth={pen.light}
            strokeDasharray={pen.dash}
            vectorEffect="non-scaling-stroke"
          />
        </Fragment>
      ))}
    </svg>
  );
}

/** Tile numbers, row by row from 1, for a plan of 2 to 100 tiles drawn at `scale` screen pixels per image pixel. */
export function TileLabels({ plan, scale }: { plan: SplitPlan; scale: number }) {
  if (!plan.valid || plan.tileCount < LABELLED_TILES.min || plan.tileCount > LABELLED_TILES.max) return null;
  const labels = [];
  for (let r = 0; r < plan.rows; r += 1) {
    for (let c = 0; c < plan.cols; c += 1) {
      const x0 = plan.xCuts[c] * scale,
        x1 = plan.xCuts[c + 1] * scale;
      const y0 = plan.yCuts[r] * scale,
        y1 = plan.yCuts[r + 1] * scale;
      const w = x1 - x0,
        h = y1 - y0;
      if (w < LABEL_MIN.w || h < LABEL_MIN.h) continue;
      const small = w < LABEL_FULL.w || h < LABEL_FULL.h;
      labels.push(
        <span
          key={`${r}-${c}`}
          className={small ? "split-tile-label is-small" : "split-tile-label"}
          style={{ left: x0 + w / 2, top: y0 + h / 2 }}
        >
          {tileNumber(r * plan.cols + c + 1, plan.tileCount)}
        </span>,
      );
    }
  }
  return (
    <div className="split-tile-labels" aria-hidden="true" data-testid="split-labels">
      {labels}
    </div>
  );
}
