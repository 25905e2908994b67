// The stitch layout, planned here and executed by the back end as sent: the canvas size and every
// image's final rectangle, corner radius and fit. Pure functions of the mode, the images, the
// settings and the ratio tree, so the preview and the exported file agree pixel for pixel.
import { joinPath } from "../../lib/paths";

export type StitchMode = "free" | "ratio";
export type FreeDirection = "vertical" | "horizontal" | "grid";
export type AlignBasis = "matchMin" | "matchMax" | "custom";
export type SlotFit = "contain" | "cover";
export type FitOverride = "default" | SlotFit;
export type CellRatio = "1:1" | "4:3" | "3:4" | "16:9" | "first";
export type LastRowAlign = "left" | "center";
export type RatioPreset = "1:1" | "3:4" | "4:3" | "16:9" | "9:16" | "2:3" | "3:2" | "custom";
export type ResolutionMode = "auto" | "1080" | "2048" | "3000" | "4096" | "custom";
export type StitchFormat = "png" | "jpeg" | "webp";
export type LayoutWarning = "maxPixels" | "webpLimit" | "jpegLimit";

// What the layout reads of an image: its stored size, rotation and fit override.
export interface LayoutItem {
  id: string;
  width: number;
  height: number;
  rotate: number;
  fitOverride: FitOverride;
}

export interface LayoutSettings {
  freeDirection: FreeDirection;
  freeAlignBasis: AlignBasis;
  freeCustomSize: number;
  freeGridColumns: number;
  freeGridFit: SlotFit;
  freeGridCellRatio: CellRatio;
  freeLastRowAlign: LastRowAlign;
  ratioPreset: RatioPreset;
  ratioCustomW: number;
  ratioCustomH: number;
  ratioResolutionMode: ResolutionMode;
  ratioCustomLongEdge: number;
  padding: number;
  gap: number;
  radius: number;
  format: StitchFormat;
}

export type LayoutNode =
  | { kind: "leaf"; slot: number }
  | { kind: "split"; direction: "row" | "col"; weights: number[]; children: LayoutNode[] };

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface LayoutSlot extends Rect {
  itemId: string;
  slotIndex: number;
  radius: number;
  fit: SlotFit;
}

export interface Divider extends Rect {
  direction: "row" | "col"; // the node's: a "row" divider is dragged left and right
  path: number[]; // child indices from the root to the node
  index: number; // between children index and index + 1
  span: number; // the node's usable length
  weights: number[];
}

export interface StitchLayout {
  canvasWidth: number;
  canvasHeight: number;
  slots: LayoutSlot[];
  dividers: Divider[];
  warnings: LayoutWarning[];
}

export const MAX_PIXELS = 100_000_000;
export const WEBP_MAX_SIDE = 16383;
export const JPEG_MAX_SIDE = 65500;

// ---- Templates ---------------------------------------------------------------------------------

const leaf = (slot: number): LayoutNode => ({ kind: "leaf", slot });
type Part = number | LayoutNode;
const node = (part: Part): LayoutNode => (typeof part === "number" ? leaf(part) : part);
const split = (direction: "row" | "col", parts: Part[], weights?: number[]): LayoutNode => ({
  kind: "split", direction, children: parts.map(node), weights: weights ?? parts.map(() => 1 / parts.length),
});
const R = (...parts: Part[]) => split("row", parts);
const C = (...parts: Part[]) => split("col", parts);
const Rw = (weights: number[], ...parts: Part[]) => split("row", parts, weights);
const Cw = (weights: number[], ...parts: Part[]) => split("col", parts, weights);
const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

export interface Template {
  id: string;
  tree: LayoutNode;
}

const FIXED_TEMPLATES: Record<number, [string, LayoutNode][]> = {
  1: [["1-full", leaf(0)]],
  2: [["2-h", R(0, 1)], ["2-v", C(0, 1)]],
  3: [["3-l1r2", R(0, C(1, 2))], ["3-r1l2", R(C(0, 1), 2)], ["3-t1b2", C(0, R(1, 2))], ["3-b1t2", C(R(0, 1), 2)],
    ["3-cols", R(0, 1, 2)], ["3-rows", C(0, 1, 2)]],
  4: [["4-grid", C(R(0, 1), R(2, 3))], ["4-l1r3", Rw([0.55, 0.45], 0, C(1, 2, 3))],
    ["4-t1b3", Cw([0.55, 0.45], 0, R(1, 2, 3))], ["4-l1m2r1", Rw([0.32, 0.36, 0.32], 0, C(1, 2), 3)],
    ["4-cols", R(0, 1, 2, 3)], ["4-rows", C(0, 1, 2, 3)]],
  5: [["5-t2b3", C(R(0, 1), R(2, 3, 4))], ["5-t3b2", C(R(0, 1, 2), R(3, 4))],
    ["5-l1r4", Rw([0.44, 0.56], 0, C(R(1, 2), R(3, 4)))], ["5-l2r3", R(C(0, 1), C(2, 3, 4))],
    ["5-l3r2", R(C(0, 1, 2), C(3, 4))]],
  6: [["6-2x3", C(R(0, 1, 2), R(3, 4, 5))], ["6-3x2", C(R(0, 1), R(2, 3), R(4, 5))],
    ["6-l1r5", Rw([0.4, 0.6], 0, C(R(1, 2), R(3, 4, 5)))], ["6-t1b5", Cw([0.4, 0.6], 0, R(C(1, 2), C(3, 4, 5)))]],
  7: [["7-3-4", C(R(0, 1, 2), R(3, 4, 5, 6))], ["7-2-3-2", C(R(0, 1), R(2, 3, 4), R(5, 6))],
    ["7-l1r6", Rw([0.34, 0.66], 0, C(R(1, 2, 3), R(4, 5, 6)))]],
  8: [["8-4-4", C(R(...range(0, 3)), R(...range(4, 7)))], ["8-3-2-3", C(R(0, 1, 2), R(3, 4), R(5, 6, 7))],
    ["8-2-3-3", C(R(0, 1), R(2, 3, 4), R(5, 6, 7))]],
  9: [["9-3x3", C(R(0, 1, 2), R(3, 4, 5), R(6, 7, 8))],
    ["9-l1r8", Rw([0.32, 0.68], 0, C(R(...range(1, 4)), R(...range(5, 8))))]],
};

// n images in k groups along `outer`, each group along the other axis, filled in order.
function groups(n: number, k: number, outer: "row" | "col"): LayoutNode {
  const inner = outer === "col" ? "row" : "col";
  const parts: LayoutNode[] = [];
  let next = 0;
  for (let left = k; left > 0; left--) {
    const take = Math.ceil((n - next) / left);
    const members = range(next, next + take - 1);
    parts.push(members.length === 1 ? leaf(members[0]) : split(inner, members));
    next += take;
  }
  return parts.length === 1 ? parts[0] : split(outer, parts);
}

export function templatesFor(count: number): Template[] {
  if (count < 1) return [];
  const fixed = FIXED_TEMPLATES[count];
  if (fixed) return fixed.map(([id, tree]) => ({ id, tree }));
  const k = Math.max(2, Math.round(Math.sqrt(count)));
  const j = Math.max(2, Math.floor(Math.sqrt(count)));
  const list = [
    { id: `${count}-rows-${k}`, tree: groups(count, k, "col") },
    { id: `${count}-cols-${k}`, tree: groups(count, k, "row") },
  ];
  if (j !== k) list.push({ id: `${count}-rows-${j}`, tree: groups(count, j, "col") });
  return list;
}

// The tree in force: the held one while it was made for this many images, else the first template.
export interface ActiveTemplate {
  count: number;
  id: string;
  tree: LayoutNode;
}

export function activeTree(held: ActiveTemplate | null, count: number): ActiveTemplate | null {
  if (held && held.count === count) return held;
  const first = templatesFor(count)[0];
  return first ? { count, id: first.id, tree: first.tree } : null;
}

// ---- Laying out a tree in a rectangle ---------------------------------------------------------

export function normalizedWeights(weights: readonly number[], count: number): number[] {
  const raw = Array.from({ length: count }, (_, i) => {
    const w = weights[i];
    return typeof w === "number" && Number.isFinite(w) && w > 0 ? w : 1;
  });
  const sum = raw.reduce((a, b) => a + b, 0);
  return raw.map((w) => w / sum);
}

export interface TreeLayout {
  cells: (Rect & { slot: number })[];
  dividers: Divider[];
}

export function layoutTree(tree: LayoutNode, rect: Rect, gap: number): TreeLayout {
  const out: TreeLayout = { cells: [], dividers: [] };
  walk(tree, rect, gap, [], out);
  out.cells.sort((a, b) => a.slot - b.slot);
  return out;
}

function walk(tree: LayoutNode, rect: Rect, g: number, path: number[], out: TreeLayout): void {
  if (tree.kind === "leaf") {
    out.cells.push({
      slot: tree.slot, x: Math.round(rect.x), y: Math.round(rect.y),
      width: Math.max(1, Math.round(rect.width)), height: Math.max(1, Math.round(rect.height)),
    });
    return;
  }
  const n = tree.children.length;
  if (n === 0) return;
  const row = tree.direction === "row";
  const start = row ? rect.x : rect.y;
  const s = row ? rect.width : rect.height;
  const gap = n === 1 ? 0 : Math.min(g, Math.max(0, Math.floor((s - n) / (n - 1))));
  const usable = Math.max(n, s - gap * (n - 1));
  const weights = normalizedWeights(tree.weights, n);
  let share = 0;
  let from = start;
  for (let k = 0; k < n; k++) {
    share += weights[k];
    const to = k === n - 1 ? start + s : Math.round(start + share * usable + gap * k);
    const length = Math.max(1, to - from);
    const child: Rect = row ? { x: from, y: rect.y, width: length, height: rect.height }
      : { x: rect.x, y: from, width: rect.width, height: length };
    walk(tree.children[k], child, g, [...path, k], out);
    if (k < n - 1) {
      const thickness = Math.max(gap, 1);
      const centre = from + length + gap / 2;
      out.dividers.push({
        ...(row ? { x: centre - thickness / 2, y: rect.y, width: thickness, height: rect.height }
          : { x: rect.x, y: centre - thickness / 2, width: rect.width, height: thickness }),
        direction: tree.direction, path, index: k, span: usable, weights,
      });
    }
    from = from + length + gap;
  }
}

// ---- The whole layout ---------------------------------------------------------------------------

export function orientedSize(item: { width: number; height: number; rotate: number }): { width: number; height: number } {
  const turned = item.rotate === 90 || item.rotate === 270;
  return {
    width: Math.max(1, turned ? item.height : item.width),
    height: Math.max(1, turned ? item.width : item.height),
  };
}

const nonNegative = (v: number) => Math.max(0, Math.round(Number.isFinite(v) ? v : 0));
const sizeOr = (v: number, fallback: number) => (Number.isFinite(v) ? Math.round(v) : fallback);

function commonSize(sizes: number[], basis: AlignBasis, custom: number, fallback: number): number {
  const value = basis === "custom" ? sizeOr(custom, fallback)
    : basis === "matchMax" ? Math.max(...sizes) : Math.min(...sizes);
  return Math.max(1, value);
}

type Placed = Omit<LayoutSlot, "radius">;

function freeStrip(items: readonly LayoutItem[], s: LayoutSettings, p: number, g: number): [number, number, Placed[]] {
  const vertical = s.freeDirection === "vertical";
  const sizes = items.map(orientedSize);
  const common = commonSize(sizes.map((o) => (vertical ? o.width : o.height)), s.freeAlignBasis, s.freeCustomSize, 1200);
  let along = p;
  const slots = items.map((item, i): Placed => {
    const o = sizes[i];
    const length = Math.max(1, Math.round(vertical ? (o.height * common) / o.width : (o.width * common) / o.height));
    const slot: Placed = vertical
      ? { itemId: item.id, slotIndex: i, x: p, y: along, width: common, height: length, fit: "contain" }
      : { itemId: item.id, slotIndex: i, x: along, y: p, width: length, height: common, fit: "contain" };
    along += length + g;
    return slot;
  });
  const end = Math.max(1, along - g + p);
  return vertical ? [common + 2 * p, end, slots] : [end, common + 2 * p, slots];
}

const CELL_ASPECTS: Record<Exclude<CellRatio, "first">, number> = { "1:1": 1, "4:3": 4 / 3, "3:4": 3 / 4, "16:9": 16 / 9 };

function freeGrid(items: readonly LayoutItem[], s: LayoutSettings, p: number, g: number): [number, number, Placed[]] {
  const sizes = items.map(orientedSize);
  const c = Math.max(1, Math.min(s.freeGridColumns, items.length));
  const w = commonSize(sizes.map((o) => o.width), s.freeAlignBasis, s.freeCustomSize, 800);
  const rows = Math.ceil(items.length / c);
  const gridWidth = c * w + (c - 1) * g;
  const aspect = s.freeGridCellRatio === "first" ? sizes[0].width / sizes[0].height : CELL_ASPECTS[s.freeGridCellRatio];
  const slots: Placed[] = [];
  let top = p;
  for (let r = 0; r < rows; r++) {
    const members = items.slice(r * c, r * c + c);
    const height = s.freeGridFit === "cover" ? Math.max(1, Math.round(w / aspect))
      : Math.max(...members.map((_, k) => {
        const o = sizes[r * c + k];
        return Math.max(1, Math.round((o.height * w) / o.width));
      }));
    const rowWidth = members.length * w + (members.length - 1) * g;
    const start = members.length < c && s.freeLastRowAlign === "center" ? p + Math.round((gridWidth - rowWidth) / 2) : p;
    members.forEach((item, k) => {
      const fit = item.fitOverride === "default" ? s.freeGridFit : item.fitOverride;
      slots.push({ itemId: item.id, slotIndex: r * c + k, x: start + k * (w + g), y: top, width: w, height, fit });
    });
    top += height + g;
  }
  return [gridWidth + 2 * p, Math.max(1, top - g + p), slots];
}

export function ratioAspect(s: Pick<LayoutSettings, "ratioPreset" | "ratioCustomW" | "ratioCustomH">): [number, number] {
  if (s.ratioPreset !== "custom") {
    const [a, b] = s.ratioPreset.split(":").map(Number);
    return [a, b];
  }
  return [Math.max(1, sizeOr(s.ratioCustomW, 1)), Math.max(1, sizeOr(s.ratioCustomH, 1))];
}

const canvasFor = (long: number, a: number, b: number): [number, number] =>
  a >= b ? [long, Math.max(1, Math.round((long * b) / a))] : [Math.max(1, Math.round((long * a) / b)), long];

// The long edge at which no slot of the tree shows its image enlarged in both directions.
function autoLongEdge(items: readonly LayoutItem[], tree: LayoutNode, a: number, b: number): number {
  const [tw, th] = canvasFor(1000, a, b);
  let best = 0;
  for (const cell of layoutTree(tree, { x: 0, y: 0, width: tw, height: th }, 0).cells) {
    const item = items[cell.slot];
    if (!item) continue;
    const o = orientedSize(item);
    const needW = o.width / Math.max(0.1, cell.width / tw);
    const needH = o.height / Math.max(0.1, cell.height / th);
    const fromW = a >= b ? needW : (needW * b) / a;
    const fromH = a >= b ? (needH * a) / b : needH;
    best = Math.max(best, Math.min(fromW, fromH));
  }
  return Math.min(4096, Math.max(1080, best > 0 ? Math.round(best) : 1600));
}

function ratioLongEdge(items: readonly LayoutItem[], s: LayoutSettings, tree: LayoutNode, a: number, b: number): number {
  if (s.ratioResolutionMode === "custom") return Math.min(12000, Math.max(200, sizeOr(s.ratioCustomLongEdge, 2048)));
  if (s.ratioResolutionMode === "auto") return autoLongEdge(items, tree, a, b);
  return Number(s.ratioResolutionMode);
}

function ratioLayout(items: readonly LayoutItem[], s: LayoutSettings, tree: LayoutNode, p: number, g: number) {
  const [a, b] = ratioAspect(s);
  const [width, height] = canvasFor(ratioLongEdge(items, s, tree, a, b), a, b);
  const inset = Math.min(p, Math.floor(Math.min(width, height) / 3));
  const rect = { x: inset, y: inset, width: Math.max(1, width - 2 * inset), height: Math.max(1, height - 2 * inset) };
  const { cells, dividers } = layoutTree(tree, rect, g);
  const slots = cells.filter((cell) => cell.slot < items.length).map((cell): Placed => {
    const item = items[cell.slot];
    return {
      itemId: item.id, slotIndex: cell.slot, x: cell.x, y: cell.y, width: cell.width, height: cell.height,
      fit: item.fitOverride === "contain" ? "contain" : "cover",
    };
  });
  return { width, height, slots, dividers };
}

export function layoutWarnings(width: number, height: number, format: StitchFormat): LayoutWarning[] {
  const warnings: LayoutWarning[] = [];
  if (width * height > MAX_PIXELS) warnings.push("maxPixels");
  if (format === "webp" && Math.max(width, height) > WEBP_MAX_SIDE) warnings.push("webpLimit");
  if (format === "jpeg" && Math.max(width, height) > JPEG_MAX_SIDE) warnings.push("jpegLimit");
  return warnings;
}

export function stitchLayout(mode: StitchMode, items: readonly LayoutItem[], s: LayoutSettings,
                             tree: LayoutNode | null): StitchLayout {
  if (items.length === 0) return { canvasWidth: 0, canvasHeight: 0, slots: [], dividers: [], warnings: [] };
  const p = nonNegative(s.padding);
  const g = nonNegative(s.gap);
  const r = nonNegative(s.radius);
  let width: number, height: number, placed: Placed[], dividers: Divider[] = [];
  if (mode === "ratio" && tree) {
    ({ width, height, slots: placed, dividers } = ratioLayout(items, s, tree, p, g));
  } else if (s.freeDirection === "grid") {
    [width, height, placed] = freeGrid(items, s, p, g);
  } else {
    [width, height, placed] = freeStrip(items, s, p, g);
  }
  const slots = placed.map((slot) => ({ ...slot, radius: Math.min(r, Math.floor(Math.min(slot.width, slot.height) / 2)) }));
  return { canvasWidth: width, canvasHeight: height, slots, dividers, warnings: layoutWarnings(width, height, s.format) };
}

// ---- Editing the tree ---------------------------------------------------------------------------

// The shares of a node after dragging its divider `index` by `delta` (a fraction of the usable
// span): the pair keeps its sum, neither falls below the minimum, and near the pair's middle it
// snaps to equal halves.
export function dragShares(weights: readonly number[], index: number, delta: number): number[] {
  const next = [...weights];
  const n = weights.length;
  const min = Math.min(0.15, 0.5 / n);
  const sum = weights[index] + weights[index + 1];
  let first = Math.min(sum - min, Math.max(min, weights[index] + delta));
  if (Math.abs(first - sum / 2) <= 0.015) first = sum / 2;
  next[index] = first;
  next[index + 1] = sum - first;
  return next;
}

export function withWeights(tree: LayoutNode, path: readonly number[], weights: number[]): LayoutNode {
  if (tree.kind === "leaf") return tree;
  if (path.length === 0) return { ...tree, weights };
  const [head, ...rest] = path;
  return { ...tree, children: tree.children.map((child, i) => (i === head ? withWeights(child, rest, weights) : child)) };
}

export const equalShares = (count: number): number[] => Array.from({ length: count }, () => 1 / count);

// ---- Placement of an image inside its slot (the preview) --------------------------------------

export interface Framing {
  panX: number;
  panY: number;
  zoom: number;
  rotate: number;
}

export interface Placement {
  scale: number; // screen or canvas pixels per oriented image pixel
  left: number; // the oriented image's top-left inside the slot
  top: number;
  width: number;
  height: number;
  overflowX: number;
  overflowY: number;
}

export function placeInSlot(item: { width: number; height: number } & Framing, slot: { width: number; height: number; fit: SlotFit }): Placement {
  const o = orientedSize(item);
  if (slot.fit === "contain") {
    const scale = Math.min(slot.width / o.width, slot.height / o.height);
    const width = o.width * scale, height = o.height * scale;
    return { scale, left: (slot.width - width) / 2, top: (slot.height - height) / 2, width, height, overflowX: 0, overflowY: 0 };
  }
  const zoom = Math.min(4, Math.max(1, Number.isFinite(item.zoom) ? item.zoom : 1));
  const scale = Math.max(slot.width / o.width, slot.height / o.height) * zoom;
  const width = o.width * scale, height = o.height * scale;
  const overflowX = Math.max(0, width - slot.width), overflowY = Math.max(0, height - slot.height);
  const pan = (v: number) => Math.min(1, Math.max(-1, Number.isFinite(v) ? v : 0));
  return {
    scale, width, height, overflowX, overflowY,
    left: (slot.width - width) / 2 - (pan(item.panX) * overflowX) / 2,
    top: (slot.height - height) / 2 - (pan(item.panY) * overflowY) / 2,
  };
}

// ---- Output path ----------------------------------------------------------------------------------

export const outputExtension = (format: StitchFormat): string => (format === "jpeg" ? "jpg" : format);

export function outputFileName(text: string, format: StitchFormat): string {
  const cleaned = text.trim().replace(/[\\/:*?"<>|]/g, "");
  const dot = cleaned.lastIndexOf(".");
  const stem = dot >= 0 ? cleaned.slice(0, dot) : cleaned;
  return `${stem || "stitched"}.${outputExtension(format)}`;
}

export function outputPath(folder: string | null, text: string, format: StitchFormat): string {
  const name = outputFileName(text, format);
  return folder ? joinPath(folder, name) : name;
}
