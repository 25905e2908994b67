// The ratio collage's template trees by image count, the tree in force, and the edits a divider
// makes to a tree's shares.
import type { LayoutNode } from "./layout";

const leaf = (slot: number): LayoutNode => ({ kind: "leaf", slot });
type Part = number | LayoutNode;
const node = (part: Part): LayoutNode => (typeof part === "number" ? leaf(part) : part);
const split = (direction: "row" | "col", parts: Part[], weights?: number[]): LayoutNode => ({
  kind: "split",
  direction,
  children: parts.map(node),
  weights: weights ?? parts.map(() => 1 / parts.length),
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
  2: [
    ["2-h", R(0, 1)],
    ["2-v", C(0, 1)],
  ],
  3: [
    ["3-l1r2", R(0, C(1, 2))],
    ["3-r1l2", R(C(0, 1), 2)],
    ["3-t1b2", C(0, R(1, 2))],
    ["3-b1t2", C(R(0, 1), 2)],
    ["3-cols", R(0, 1, 2)],
    ["3-rows", C(0, 1, 2)],
  ],
  4: [
    ["4-grid", C(R(0, 1), R(2, 3))],
    ["4-l1r3", Rw([0.55, 0.45], 0, C(1, 2, 3))],
    ["4-t1b3", Cw([0.55, 0.45], 0, R(1, 2, 3))],
    ["4-l1m2r1", Rw([0.32, 0.36, 0.32], 0, C(1, 2), 3)],
    ["4-cols", R(0, 1, 2, 3)],
    ["4-rows", C(0, 1, 2, 3)],
  ],
  5: [
    ["5-t2b3", C(R(0, 1), R(2, 3, 4))],
    ["5-t3b2", C(R(0, 1, 2), R(3, 4))],
    ["5-l1r4", Rw([0.44, 0.56], 0, C(R(1, 2), R(3, 4)))],
    ["5-l2r3", R(C(0, 1), C(2, 3, 4))],
    ["5-l3r2", R(C(0, 1, 2), C(3, 4))],
  ],
  6: [
    ["6-2x3", C(R(0, 1, 2), R(3, 4, 5))],
    ["6-3x2", C(R(0, 1), R(2, 3), R(4, 5))],
    ["6-l1r5", Rw([0.4, 0.6], 0, C(R(1, 2), R(3, 4, 5)))],
    ["6-t1b5", Cw([0.4, 0.6], 0, R(C(1, 2), C(3, 4, 5)))],
  ],
  7: [
    ["7-3-4", C(R(0, 1, 2), R(3, 4, 5, 6))],
    ["7-2-3-2", C(R(0, 1), R(2, 3, 4), R(5, 6))],
    ["7-l1r6", Rw([0.34, 0.66], 0, C(R(1, 2, 3), R(4, 5, 6)))],
  ],
  8: [
    ["8-4-4", C(R(...range(0, 3)), R(...range(4, 7)))],
    ["8-3-2-3", C(R(0, 1, 2), R(3, 4), R(5, 6, 7))],
    ["8-2-3-3", C(R(0, 1), R(2, 3, 4), R(5, 6, 7))],
  ],
  9: [
    ["9-3x3", C(R(0, 1, 2), R(3, 4, 5), R(6, 7, 8))],
    ["9-l1r8", Rw([0.32, 0.68], 0, C(R(...range(1, 4)), R(...range(5, 8))))],
  ],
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
