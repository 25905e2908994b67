// The crop box's arithmetic, in whole pixels of the oriented image (the source turned and
// flipped): clamping, fitting to an aspect, dragging with and without snapping, turning and
// mirroring, and the aspect label. Pure functions only.

import { formatDecimal } from "../../../lib/format";

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}
export interface Size {
  width: number;
  height: number;
}

export const RATIO_IDS = ["free", "original", "1:1", "4:5", "3:4", "4:3", "16:9", "9:16"] as const;
export type RatioId = (typeof RATIO_IDS)[number];
export type Rotation = 0 | 90 | 180 | 270;
export type Handle = "n" | "s" | "w" | "e" | "nw" | "ne" | "sw" | "se";

const FIXED_RATIOS: Partial<Record<RatioId, number>> = {
  "1:1": 1,
  "4:5": 4 / 5,
  "3:4": 3 / 4,
  "4:3": 4 / 3,
  "16:9": 16 / 9,
  "9:16": 9 / 16,
};

export function orientedSize(width: number, height: number, rotate: Rotation): Size {
  const turned = rotate === 90 || rotate === 270;
  return { width: Math.max(1, Math.round(turned ? height : width)), height: Math.max(1, Math.round(turned ? width : height)) };
}

export function aspectOf(ratio: RatioId, frame: Size): number | null {
  if (ratio === "free") return null;
  if (ratio === "original") return frame.width > 0 && frame.height > 0 ? frame.width / frame.height : null;
  return FIXED_RATIOS[ratio] ?? null;
}

export const minSide = (f: Size): number => Math.max(1, Math.min(16, f.width, f.height));

export function clampBox(b: Box, f: Size): Box {
  const m = minSide(f);
  const width = Math.min(f.width, Math.max(m, Math.round(b.width)));
  const height = Math.min(f.height, Math.max(m, Math.round(b.height)));
  return {
    width,
    height,
    x: Math.min(f.width - width, Math.max(0, Math.round(b.x))),
    y: Math.min(f.height - height, Math.max(0, Math.round(b.y))),
  };
}

const full = (f: Size): Box => ({ x: 0, y: 0, width: f.width, height: f.height });
const isFull = (b: Box, f: Size) => b.x === 0 && b.y === 0 && b.width === f.width && b.height === f.height;

// Keeps the centre and at least 85 % of the limiting side; the largest box of the aspect when
// there was no box or it was the whole image.
export function fitBox(box: Box | null, f: Size, A: number | null): Box {
  if (A === null) return box ? clampBox(box, f) : full(f);
  const { width: W, height: H } = f;
  const cur = box ?? full(f);
  const cx = cur.x + cur.width / 2,
    cy = cur.y + cur.height / 2;
  let w: number, h: number;
  if (!box || isFull(box, f)) {
    if (W / H >= A) ((h = H), (w = H * A));
    else ((w = W), (h = W / A));
  } else if (W / H >= A) {
    h = Math.min(H, Math.max(cur.height, 0.85 * H));
    w = h * A;
    if (w > W) ((w = W), (h = W / A));
  } else {
    w = Math.min(W, Math.max(cur.width, 0.85 * W));
    h = w / A;
    if (h > H) ((h = H), (w = H * A));
  }
  w = Math.min(W, Math.max(1, Math.round(w)));
  h = Math.min(H, Math.max(1, Math.round(h)));
  return { width: w, height: h, x: clampN(Math.round(cx - w / 2), 0, W - w), y: clampN(Math.round(cy - h / 2), 0, H - h) };
}

const clampN = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

// ---- Dragging -------------------------------------------------------------------------------

export interface Drag {
  start: Box;
  handle: Handle | "move";
  dx: number;
  dy: number;
  aspect: number | null;
}

export function dragBox({ start, handle, dx, dy, aspect: A }: Drag, f: Size): Box {
  const { width: W, height: H } = f;
  const m = minSide(f);
  const { x: x0, y: y0, width: w0, height: h0 } = start;
  const right0 = x0 + w0,
    bottom0 = y0 + h0;
  if (handle === "move") {
    return { ...start, x: Math.min(W - w0, Math.max(0, Math.round(x0 + dx))), y: Math.min(H - h0, Math.max(0, Math.round(y0 + dy))) };
  }
  const west = handle.includes("w"),
    east = handle.includes("e"),
    north = handle.includes("n"),
    south = handle.includes("s");
  if (A === null) {
    let left = x0,
      right = right0,
      top = y0,
      bottom = bottom0;
    if (west) left = Math.min(right0 - m, Math.max(0, Math.round(x0 + dx)));
    if (east) right = Math.max(left + m, Math.min(W, Math.round(right0 + dx)));
    if (north) top = Math.min(bottom0 - m, Math.max(0, Math.round(y0 + dy)));
    if (south) bottom = Math.max(top + m, Math.min(H, Math.round(bottom0 + dy)));
    return { x: left, y: top, width: right - left, height: bottom - top };
  }
  const minW = Math.max(m, Math.ceil(m * A)),
    minH = Math.max(m, Math.ceil(m / A));
  if ((west || east) && (north || south)) {
    const ax = west ? right0 : x0,
      ay = north ? bottom0 : y0;
    const pw = west ? ax - (x0 + dx) : right0 + dx - ax;
    const ph = north ? ay - (y0 + dy) : bottom0 + dy - ay;
    const rw = west ? ax : W - ax,
      rh = north ? ay : H - ay;
    const g = Math.min(rw, rh * A);
    const proposal = Math.abs(pw - w0) >= Math.abs(ph * A - w0) ? pw : ph * A;
    const width = Math.min(Math.max(1, Math.floor(g)), Math.max(Math.min(minW, Math.floor(g)), Math.round(proposal)));
    const height = Math.min(Math.max(1, Math.floor(rh)), Math.max(1, Math.round(width / A)));
    return { width, height, x: west ? Math.max(0, ax - width) : ax, y: north ? Math.max(0, ay - height) : ay };
  }
  if (west || east) {
    const ax = west ? right0 : x0,
      rw = west ? ax : W - ax;
    const g = Math.min(rw, H * A);
    const width = Math.min(Math.max(1, Math.floor(g)), Math.max(Math.min(minW, Math.floor(g)), Math.round(west ? w0 - dx : w0 + dx)));
    const height = Math.min(H, Math.max(1, Math.round(width / A)));
    const centre = y0 + h0 / 2;
    return { width, height, x: west ? ax - width : ax, y: Math.min(H - height, Math.max(0, Math.round(centre - height / 2))) };
  }
  const ay = north ? bottom0 : y0,
    rh = north ? ay : H - ay;
  const g = Math.min(rh, W / A);
  const height = Math.min(Math.max(1, Math.floor(g)), Math.max(Math.min(minH, Math.floor(g)), Math.round(north ? h0 - dy : h0 + dy)));
  const width = Math.min(W, Math.max(1, Math.round(height * A)));
  const centre = x0 + w0 / 2;
  return { width, height, y: north ? ay - height : ay, x: Math.min(W - width, Math.max(0, Math.round(centre - width / 2))) };
}

// ---- Snapping -------------------------------------------------------------------------------

export interface Candidate {
  at: number;
  priority: number; // 0 the content bounds, 1 a region; lower wins
  span: [number, number]; // on the other axis
}
export interface Candidates {
  xEdges: Candidate[];
  yEdges: Candidate[];
  xCentres: Candidate[];
  yCentres: Candidate[];
}

// A box of the stored source into the oriented frame: turned clockwise, then mirrored.
export function mapRect(r: Box, src: Size, rotate: Rotation, flipH: boolean, flipV: boolean): Box {
  let out: Box;
  switch (rotate) {
    case 90:
      out = { x: src.height - (r.y + r.height), y: r.x, width: r.height, height: r.width };
      break;
    case 180:
      out = { x: src.width - (r.x + r.width), y: src.height - (r.y + r.height), width: r.width, height: r.height };
      break;
    case 270:
      out = { x: r.y, y: src.width - (r.x + r.width), width: r.height, height: r.width };
      break;
    default:
      out = { ...r };
  }
  const frame = rotate === 90 || rotate === 270 ? { width: src.height, height: src.width } : src;
  if (flipH) out.x = frame.width - (out.x + out.width);
  if (flipV) out.y = frame.height - (out.y + out.height);
  return out;
}

function add(list: Candidate[], c: Candidate) {
  const same = list.find((o) => o.at === c.at);
  if (!same) return void list.push({ ...c, span: [...c.span] as [number, number] });
  same.priority = Math.min(same.priority, c.priority);
  same.span = [Math.min(same.span[0], c.span[0]), Math.max(same.span[1], c.span[1])];
}

export function snapCandidates(boxes: { box: Box; priority: number }[]): Candidates {
  const c: Candidates = { xEdges: [], yEdges: [], xCentres: [], yCentres: [] };
  for (const { box: b, priority } of boxes) {
    const ySpan: [number, number] = [b.y, b.y + b.height],
      xSpan: [number, number] = [b.x, b.x + b.width];
    add(c.xEdges, { at: b.x, priority, span: ySpan });
    add(c.xEdges, { at: b.x + b.width, priority, span: ySpan });
    add(c.yEdges, { at: b.y, priority, span: xSpan });
    add(c.yEdges, { at: b.y + b.height, priority, span: xSpan });
    add(c.xCentres, { at: b.x + b.width / 2, priority, span: ySpan });
    add(c.yCentres, { at: b.y + b.height / 2, priority, span: xSpan });
  }
  return c;
}

const EPS = 0.000001;

export function nearest(v: number, list: readonly Candidate[], T: number, lo: number, hi: number): Candidate | null {
  let best: Candidate | null = null,
    bestD = Infinity;
  for (const c of list) {
    if (c.at < lo || c.at > hi) continue;
    const d = Math.abs(c.at - v);
    if (d > T) continue;
    if (d < bestD - EPS || (Math.abs(d - bestD) <= EPS && best && c.priority < best.priority)) ((best = c), (bestD = d));
  }
  return best;
}

export interface Guide {
  axis: "x" | "y";
  at: number;
  from: number;
  to: number;
  centre: boolean;
}

interface Try {
  coord: number;
  d: number;
  edge: boolean;
  priority: number;
  at: number;
}

// One axis of a moved box: edges as its start or end, centres as its centre.
function snapMove(pos: number, len: number, limit: number, edges: Candidate[], centres: Candidate[], T: number): Try | null {
  const tries: Try[] = [];
  for (const c of edges) {
    tries.push({ coord: Math.round(c.at), d: Math.abs(c.at - pos), edge: true, priority: c.priority, at: c.at });
    tries.push({ coord: Math.round(c.at - len), d: Math.abs(c.at - (pos + len)), edge: true, priority: c.priority, at: c.at });
  }
  for (const c of centres)
    tries.push({ coord: Math.round(c.at - len / 2), d: Math.abs(c.at - (pos + len / 2)), edge: false, priority: c.priority, at: c.at });
  let best: Try | null = null;
  for (const t of tries) {
    if (t.coord < 0 || t.coord + len > limit || t.d > T) continue;
    if (
      !best ||
      t.d < best.d - EPS ||
      (Math.abs(t.d - best.d) <= EPS && ((t.edge && !best.edge) || (t.edge === best.edge && t.priority < best.priority)))
    )
      best = t;
  }
  return best;
}

function guidesFor(axis: "x" | "y", box: Box, edges: Candidate[], centre: Candidate | null): Guide[] {
  const [start, len, oStart, oLen] = axis === "x" ? [box.x, box.width, box.y, box.height] : [box.y, box.height, box.x, box.width];
  const guide = (c: Candidate, isCentre: boolean): Guide => ({
    axis,
    at: c.at,
    centre: isCentre,
    from: Math.min(oStart, c.span[0]),
    to: Math.max(oStart + oLen, c.span[1]),
  });
  if (centre) return [guide(centre, true)];
  return edges.filter((c) => c.at === start || c.at === start + len).map((c) => guide(c, false));
}

// A resize held to aspect A, snapped: one moving side lands on the nearest edge within reach
// and the other follows from A, the box hanging from its fixed corner (or centred across a
// moved edge as without snapping). Without a candidate in reach the unsnapped box stays.
function snapAspect(drag: Drag & { aspect: number }, f: Size, c: Candidates, T: number): { box: Box; guides: Guide[] } {
  const { start, handle, aspect: A } = drag;
  const free = dragBox(drag, f);
  const m = minSide(f);
  const minW = Math.max(m, Math.ceil(m * A)),
    minH = Math.max(m, Math.ceil(m / A));
  const west = handle.includes("w"),
    east = handle.includes("e"),
    north = handle.includes("n"),
    south = handle.includes("s");
  const ax = west ? start.x + start.width : start.x,
    ay = north ? start.y + start.height : start.y;
  const rw = west ? ax : f.width - ax,
    rh = north ? ay : f.height - ay;
  // Where a moving side may land: `largest` and the smallest length from the fixed side `from`.
  const reach = (from: number, back: boolean, largest: number, least: number): [number, number] =>
    back ? [from - largest, from - Math.min(least, largest)] : [from + Math.min(least, largest), from + largest];
  const done = (box: Box, axis: "x" | "y") => ({ box, guides: guidesFor(axis, box, axis === "x" ? c.xEdges : c.yEdges, null) });
  if ((west || east) && (north || south)) {
    const o = Math.max(1, Math.floor(Math.min(rw, rh * A))),
      d = Math.max(1, Math.floor(Math.min(rh, rw / A)));
    const [xlo, xhi] = reach(ax, west, o, minW),
      [ylo, yhi] = reach(ay, north, d, minH);
    const px = nearest(west ? free.x : free.x + free.width, c.xEdges, T, xlo, xhi);
    const py = nearest(north ? free.y : free.y + free.height, c.yEdges, T, ylo, yhi);
    const dx = px ? Math.abs(px.at - (west ? free.x : free.x + free.width)) : Infinity;
    const dy = py ? Math.abs(py.at - (north ? free.y : free.y + free.height)) : Infinity;
    const onX = px !== null && (py === null || dy > dx + EPS || (Math.abs(dy - dx) <= EPS && py.priority >= px.priority));
    let width: number, height: number;
    if (onX) {
      width = Math.max(1, Math.min(o, Math.round(Math.abs(ax - px!.at))));
      height = Math.min(Math.max(1, Math.floor(rh)), Math.max(1, Math.round(width / A)));
    } else if (py) {
      height = Math.max(1, Math.min(d, Math.round(Math.abs(ay - py.at))));
      width = Math.min(Math.max(1, Math.floor(rw)), Math.max(1, Math.round(height * A)));
    } else return { box: free, guides: [] };
    return done({ width, height, x: west ? ax - width : ax, y: north ? ay - height : ay }, onX ? "x" : "y");
  }
  if (west || east) {
    const largest = Math.max(1, Math.floor(Math.min(rw, f.height * A)));
    const [lo, hi] = reach(ax, west, largest, minW);
    const hit = nearest(west ? free.x : free.x + free.width, c.xEdges, T, lo, hi);
    if (!hit) return { box: free, guides: [] };
    const width = Math.max(1, Math.min(largest, Math.round(Math.abs(ax - hit.at))));
    const height = Math.min(f.height, Math.max(1, Math.round(width / A)));
    const centre = start.y + start.height / 2;
    return done({ width, height, x: west ? ax - width : ax, y: clampN(Math.round(centre - height / 2), 0, f.height - height) }, "x");
  }
  const largest = Math.max(1, Math.floor(Math.min(rh, f.width / A)));
  const [lo, hi] = reach(ay, north, largest, minH);
  const hit = nearest(north ? free.y : free.y + free.height, c.yEdges, T, lo, hi);
  if (!hit) return { box: free, guides: [] };
  const height = Math.max(1, Math.min(largest, Math.round(Math.abs(ay - hit.at))));
  const width = Math.min(f.width, Math.max(1, Math.round(height * A)));
  const centre = start.x + start.width / 2;
  return done({ width, height, y: north ? ay - height : ay, x: clampN(Math.round(centre - width / 2), 0, f.width - width) }, "y");
}

// Snapping of moves, free resizes and resizes held to an aspect.
export function snapDrag(drag: Drag, f: Size, c: Candidates, T: number): { box: Box; guides: Guide[] } {
  const { start, handle, dx, dy } = drag;
  if (handle === "move") {
    const x = clampN(start.x + dx, 0, f.width - start.width),
      y = clampN(start.y + dy, 0, f.height - start.height);
    const sx = snapMove(x, start.width, f.width, c.xEdges, c.xCentres, T);
    const sy = snapMove(y, start.height, f.height, c.yEdges, c.yCentres, T);
    const box = { ...start, x: sx ? sx.coord : Math.round(x), y: sy ? sy.coord : Math.round(y) };
    const centreOf = (s: Try | null, list: Candidate[]) => (s && !s.edge ? (list.find((k) => k.at === s.at) ?? null) : null);
    const guides = [
      ...(sx ? guidesFor("x", box, c.xEdges, centreOf(sx, c.xCentres)) : []),
      ...(sy ? guidesFor("y", box, c.yEdges, centreOf(sy, c.yCentres)) : []),
    ];
    return { box, guides };
  }
  if (drag.aspect !== null) return snapAspect({ ...drag, aspect: drag.aspect }, f, c, T);
  const m = minSide(f);
  const right0 = start.x + start.width,
    bottom0 = start.y + start.height;
  let left = start.x,
    right = right0,
    top = start.y,
    bottom = bottom0;
  const side = (v: number, list: Candidate[], lo: number, hi: number) => {
    const hit = nearest(v, list, T, lo, hi);
    return hit ? Math.round(hit.at) : Math.round(clampN(v, lo, hi));
  };
  if (handle.includes("w")) left = side(start.x + dx, c.xEdges, 0, right0 - m);
  if (handle.includes("e")) right = side(right0 + dx, c.xEdges, left + m, f.width);
  if (handle.includes("n")) top = side(start.y + dy, c.yEdges, 0, bottom0 - m);
  if (handle.includes("s")) bottom = side(bottom0 + dy, c.yEdges, top + m, f.height);
  const box = { x: left, y: top, width: right - left, height: bottom - top };
  return { box, guides: [...guidesFor("x", box, c.xEdges, null), ...guidesFor("y", box, c.yEdges, null)] };
}

// ---- Turning and mirroring ------------------------------------------------------------------

// The box turns with the view: `step` +90 is a right turn of the old frame `old`.
export function turnBox(b: Box, old: Size, step: 90 | -90): Box {
  return step === 90
    ? { x: old.height - b.y - b.height, y: b.x, width: b.height, height: b.width }
    : { x: b.y, y: old.width - b.x - b.width, width: b.height, height: b.width };
}

export const flipBoxH = (b: Box, f: Size): Box => clampBox({ ...b, x: f.width - b.x - b.width }, f);
export const flipBoxV = (b: Box, f: Size): Box => clampBox({ ...b, y: f.height - b.y - b.height }, f);

const gcd = (a: number, b: number): number => (b === 0 ? a : gcd(b, a % b));

export function aspectLabel(w: number, h: number): string {
  if (!(w > 0 && h > 0)) return "—";
  const rw = Math.abs(Math.round(w)),
    rh = Math.abs(Math.round(h));
  const g = gcd(rw, rh) || 1;
  if (rw / g <= 21 && rh / g <= 21) return `${rw / g}:${rh / g}`;
  const r = w / h;
  return r >= 1 ? `${formatDecimal(r, 2, true)}:1` : `1:${formatDecimal(1 / r, 2, true)}`;
}

// A typed width or height with an aspect keeps the box of that aspect inside the image.
export function boxWithWidth(b: Box, value: number, f: Size, A: number | null): Box {
  if (A === null) return clampBox({ ...b, width: value }, f);
  const width = Math.min(Math.min(f.width, Math.floor(f.height * A)), Math.max(1, value));
  return clampBox({ ...b, width, height: Math.min(f.height, Math.max(1, Math.round(width / A))) }, f);
}
export function boxWithHeight(b: Box, value: number, f: Size, A: number | null): Box {
  if (A === null) return clampBox({ ...b, height: value }, f);
  const height = Math.min(Math.min(f.height, Math.floor(f.width / A)), Math.max(1, value));
  return clampBox({ ...b, height, width: Math.min(f.width, Math.max(1, Math.round(height * A))) }, f);
}
