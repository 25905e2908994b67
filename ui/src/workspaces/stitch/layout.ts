// The stitch layout, planned here and executed by the back end as sent: the canvas size and every
// image's final rectangle, corner radius and fit. Pure functions of the mode, the images, the
// settings and the ratio tree, so the preview and the exported file agree pixel for pixel.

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
  { kind: "leaf"; slot: number } | { kind: "split"; direction: "row" | "col"; weights: number[]; children: LayoutNode[] };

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
      slot: tree.slot,
      x: Math.round(rect.x),
      y: Math.round(rect.y),
      width: Math.max(1, Math.round(rect.width)),
      height: Math.max(1, Math.round(rect.height)),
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
    const child: Rect = row
      ? { x: from, y: rect.y, width: length, height: rect.height }
      : { x: rect.x, y: from, width: rect.width, height: length };
    walk(tree.children[k], child, g, [...path, k], out);
    if (k < n - 1) {
      const thickness = Math.max(gap, 1);
      const centre = from + length + gap / 2;
      out.dividers.push({
        ...(row
          ? { x: centre - thickness / 2, y: rect.y, width: thickness, height: rect.height }
          : { x: rect.x, y: centre - thickness / 2, width: rect.width, height: thickness }),
        direction: tree.direction,
        path,
        index: k,
        span: usable,
        weights,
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
  const value = basis === "custom" ? sizeOr(custom, fallback) : basis === "matchMax" ? Math.max(...sizes) : Math.min(...sizes);
  return Math.max(1, value);
}

type Placed = Omit<LayoutSlot, "radius">;

function freeStrip(items: readonly LayoutItem[], s: LayoutSettings, p: number, g: number): [number, number, Placed[]] {
  const vertical = s.freeDirection === "vertical";
  const sizes = items.map(orientedSize);
  const common = commonSize(
    sizes.map((o) => (vertical ? o.width : o.height)),
    s.freeAlignBasis,
    s.freeCustomSize,
    1200,
  );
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
  const w = commonSize(
    sizes.map((o) => o.width),
    s.freeAlignBasis,
    s.freeCustomSize,
    800,
  );
  const rows = Math.ceil(items.length / c);
  const gridWidth = c * w + (c - 1) * g;
  const aspect = s.freeGridCellRatio === "first" ? sizes[0].width / sizes[0].height : CELL_ASPECTS[s.freeGridCellRatio];
  const slots: Placed[] = [];
  let top = p;
  for (let r = 0; r < rows; r++) {
    const members = items.slice(r * c, r * c + c);
    const height =
      s.freeGridFit === "cover"
        ? Math.max(1, Math.round(w / aspect))
        : Math.max(
            ...members.map((_, k) => {
              const o = sizes[r * c + k];
              return Math.max(1, Math.round((o.height * w) / o.width));
            }),
          );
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
  const slots = cells
    .filter((cell) => cell.slot < items.length)
    .map((cell): Placed => {
      const item = items[cell.slot];
      return {
        itemId: item.id,
        slotIndex: cell.slot,
        x: cell.x,
        y: cell.y,
        width: cell.width,
        height: cell.height,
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

export function stitchLayout(mode: StitchMode, items: readonly LayoutItem[], s: LayoutSettings, tree: LayoutNode | null): StitchLayout {
  if (items.length === 0) return { canvasWidth: 0, canvasHeight: 0, slots: [], dividers: [], warnings: [] };
  const p = nonNegative(s.padding);
  const g = nonNegative(s.gap);
  const r = nonNegative(s.radius);
  let width: number,
    height: number,
    placed: Placed[],
    dividers: Divider[] = [];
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
