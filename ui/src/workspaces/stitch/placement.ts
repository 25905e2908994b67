// Where an image sits inside its slot as the preview draws it (the same framing the back end
// applies), and the exported file's path.
import { joinPath, splitFileName } from "../../lib/paths";
import { orientedSize, type SlotFit, type StitchFormat } from "./layout";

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

export function placeInSlot(
  item: { width: number; height: number } & Framing,
  slot: { width: number; height: number; fit: SlotFit },
): Placement {
  const o = orientedSize(item);
  if (slot.fit === "contain") {
    const scale = Math.min(slot.width / o.width, slot.height / o.height);
    const width = o.width * scale,
      height = o.height * scale;
    return { scale, left: (slot.width - width) / 2, top: (slot.height - height) / 2, width, height, overflowX: 0, overflowY: 0 };
  }
  const zoom = Math.min(4, Math.max(1, Number.isFinite(item.zoom) ? item.zoom : 1));
  const scale = Math.max(slot.width / o.width, slot.height / o.height) * zoom;
  const width = o.width * scale,
    height = o.height * scale;
  const overflowX = Math.max(0, width - slot.width),
    overflowY = Math.max(0, height - slot.height);
  const pan = (v: number) => Math.min(1, Math.max(-1, Number.isFinite(v) ? v : 0));
  return {
    scale,
    width,
    height,
    overflowX,
    overflowY,
    left: (slot.width - width) / 2 - (pan(item.panX) * overflowX) / 2,
    top: (slot.height - height) / 2 - (pan(item.panY) * overflowY) / 2,
  };
}

export const outputExtension = (format: StitchFormat): string => (format === "jpeg" ? "jpg" : format);

export function outputFileName(text: string, format: StitchFormat): string {
  const cleaned = text.trim().replace(/[\\/:*?"<>|]/g, "");
  const stem = splitFileName(cleaned, "extension").base;
  return `${stem || "stitched"}.${outputExtension(format)}`;
}

export function outputPath(folder: string | null, text: string, format: StitchFormat): string {
  const name = outputFileName(text, format);
  return folder ? joinPath(folder, name) : name;
}
