// How a batch card draws what a run will write: a picture box of the output's aspect inside the
// card's stage, and the source placed in it as the settings will (padded, cropped, stretched or
// contained). Percentages of the stage and of the box; pure arithmetic only.
import { outputFormatOf, predictSize, type Anchor, type BatchParams, type CropItem } from "./state";

export interface ThumbShape {
  box: { width: number; height: number }; // percent of the stage, centred in it
  fit: "contain" | "cover" | "fill" | "pad";
  // pad: the source's size and place in percent of the box
  picture?: { width: number; height: number; left: number; top: number };
  position: string; // object-position for cover ("0% 50%")
  background: string | null; // the padding colour; null: transparent
}

// The share of free room an anchor leaves before the picture on each axis.
export function anchorShare(anchor: Anchor): [number, number] {
  const x = anchor.endsWith("Left") || anchor === "left" ? 0 : anchor.endsWith("Right") || anchor === "right" ? 1 : 0.5;
  const y = anchor.startsWith("top") ? 0 : anchor.startsWith("bottom") ? 1 : 0.5;
  return [x, y];
}

/** The shape of an item's card picture in a stage of aspect `stage` (4:3 cards, 1:1 rows); null: drawn as is. */
export function thumbShape(item: CropItem, p: BatchParams, stage: number): ThumbShape | null {
  const done = item.status === "done" && item.outputWidth && item.outputHeight;
  const out = done ? { width: item.outputWidth!, height: item.outputHeight! } : predictSize(item.width, item.height, p);
  if (!out || !(out.width > 0 && out.height > 0)) return null;
  const a = out.width / out.height;
  const box = a >= stage ? { width: 100, height: (stage / a) * 100 } : { width: (a / stage) * 100, height: 100 };
  const [sx, sy] = anchorShare(p.anchor);
  const plain: ThumbShape = { box, fit: "contain", position: "50% 50%", background: null };
  // The written file has the output's shape already.
  if (done || p.modeKind !== "fixed") return plain;
  if (p.fit === "stretch") return { ...plain, fit: "fill" };
  if (p.fit === "cover") return { ...plain, fit: "cover", position: `${sx * 100}% ${sy * 100}%` };
  if (p.fit !== "contain") return plain;
  let s = Math.min(out.width / item.width, out.height / item.height);
  if (p.withoutEnlargement) s = Math.min(1, s);
  const width = ((item.width * s) / out.width) * 100,
    height = ((item.height * s) / out.height) * 100;
  const transparent = p.transparentPad && outputFormatOf(item.format, p.outputFormat) !== "jpeg";
  return {
    ...plain,
    fit: "pad",
    background: transparent ? null : p.background,
    picture: { width, height, left: (100 - width) * sx, top: (100 - height) * sy },
  };
}
