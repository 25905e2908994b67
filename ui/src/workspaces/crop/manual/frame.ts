// The manual box around a detected subject: the detection turned into the oriented image, then
// framed by the automatic mode's planner with fixed settings (10 % margin, kept inside, faces
// protected) at the selected ratio, or at the subject's own extent for Free.
import { planAutoCrop, type AutoSettings, type Detection } from "../auto/planner";
import { aspectOf, clampBox, mapRect, orientedSize, type Box, type RatioId, type Rotation, type Size } from "./box";

export interface Orientation {
  rotate: Rotation;
  flipH: boolean;
  flipV: boolean;
}

const FRAMING: AutoSettings = {
  strategy: "fitSubject",
  sizeKind: "fitContent",
  width: 1,
  height: 1,
  ratioW: 1,
  ratioH: 1,
  marginPercent: 10,
  marginUnit: "percent",
  marginPx: 0,
  overflow: "clampInside",
  transparentPad: false,
  protectFaces: true,
  withoutEnlargement: false,
};

// The ratio as the planner's target: the oriented image's own sides for Original.
function target(ratioId: RatioId, frame: Size): Pick<AutoSettings, "sizeKind" | "ratioW" | "ratioH"> {
  if (aspectOf(ratioId, frame) === null) return { sizeKind: "fitContent", ratioW: 1, ratioH: 1 };
  if (ratioId === "original") return { sizeKind: "fixedRatio", ratioW: frame.width, ratioH: frame.height };
  const [w, h] = ratioId.split(":").map(Number);
  return { sizeKind: "fixedRatio", ratioW: w, ratioH: h };
}

// `source` is the stored image's size, the detection in its pixels; the box is in the oriented frame.
export function frameSubject(detection: Detection, source: Size, orientation: Orientation, ratioId: RatioId): Box {
  const { rotate, flipH, flipV } = orientation;
  const frame = orientedSize(source.width, source.height, rotate);
  const map = (r: Box) => mapRect(r, source, rotate, flipH, flipV);
  const subject = map(detection.subject);
  const oriented: Detection = {
    ...detection,
    subject,
    centroid: { x: subject.x + subject.width / 2, y: subject.y + subject.height / 2 },
    faces: (detection.faces ?? []).map(map),
  };
  const plan = planAutoCrop(frame.width, frame.height, oriented, { ...FRAMING, ...target(ratioId, frame) }, null);
  return clampBox(plan ? plan.box : { x: 0, y: 0, width: frame.width, height: frame.height }, frame);
}
