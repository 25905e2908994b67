import { describe, expect, test } from "vitest";
import { OUTPUT_DEFAULTS } from "../src/workspaces/pipeline/output";
import { normalizeStep } from "../src/workspaces/pipeline/presets";
import { runRequest, runStep } from "../src/workspaces/pipeline/request";
import { RESIZE_MODES, STEP_TYPES, newStep, type PipelineStep } from "../src/workspaces/pipeline/steps";

const step = (type: PipelineStep["type"], id: string, change: Partial<PipelineStep> = {}): PipelineStep => ({
  ...newStep(type),
  id,
  ...change,
});

// Every step kind as the editor makes it, each resize mode, edited configs and stored (preset) steps.
const chain: PipelineStep[] = [
  ...STEP_TYPES.map((type, at) => step(type, `new-${at}`)),
  step("upscale", "up4", { scale: "4x", enabled: false }),
  step("whiteBg", "wb", { config: { ...newStep("whiteBg").config, autoCutout: false, shadowMode: "flatLay" } }),
  step("resize", "scale", { mode: { ...RESIZE_MODES.scale(), percent: 33 } }),
  step("resize", "fixed", { mode: { ...RESIZE_MODES.fixed(), fit: "contain", transparentPad: true }, background: null }),
  step("resize", "ratio", {
    mode: {
      ...RESIZE_MODES.autoCrop(),
      sizeSpec: { kind: "fixedRatio", ratioW: 4, ratioH: 3 },
      customRect: { x: 1, y: 2, width: 30, height: 40 },
    },
  }),
  step("resize", "fit", {
    mode: { ...RESIZE_MODES.autoCrop(), sizeSpec: { kind: "fitContent" }, marginUnit: "px", overflow: "padCanvas" },
  }),
  step("rotate", "rot", { rotate: 270, flipH: true }),
  step("watermark", "img", { config: { ...newStep("watermark").config, kind: "image", imagePath: "/m/logo.png", fontFamily: "Sans" } }),
  step("faceMosaic", "sticker", { config: { ...newStep("faceMosaic").config, style: "sticker", stickerId: "star" } }),
  normalizeStep({ type: "resize", id: "stored-resize", mode: { kind: "edge", edge: "short", pixels: 640 }, note: "kept" })!,
  normalizeStep({ type: "watermark", id: "stored-mark", config: { text: "© me", sizeMode: "px", size: 18 }, enabled: false })!,
  normalizeStep({ type: "upscale", id: "stored-up", scale: "4x" })!,
];

// The request as the chain went before its steps were typed, step by step.
const RECORDED_STEPS = [
  '{"type":"removeBg","id":"new-0","enabled":true}',
  '{"type":"upscale","id":"new-1","enabled":true,"scale":"2x"}',
  '{"type":"whiteBg","id":"new-2","enabled":true,"config":{"autoCutout":true,"canvasPreset":"square1200","contentRatio":0.76,"offsetX":0,"offsetY":0,"backgroundColor":"#FFFFFF","shadowMode":"none","lightAzimuth":315,"lightElevation":62,"shadowIntensity":0.58,"shadowSoftness":0.48}}',
  '{"type":"resize","id":"new-3","enabled":true,"mode":{"kind":"edge","edge":"long","pixels":1920},"withoutEnlargement":true,"filter":"lanczos3","background":"#FFFFFF"}',
  '{"type":"rotate","id":"new-4","enabled":true,"rotate":90,"flipH":false,"flipV":false}',
  '{"type":"watermark","id":"new-5","enabled":true,"config":{"kind":"text","text":"Velmora","fontFamily":null,"color":"#FFFFFF","imagePath":"","size":5,"sizeMode":"percent","rotation":0,"opacity":40,"position":"fixed","anchor":"bottomRight","margin":24,"gapX":32,"gapY":32}}',
  '{"type":"faceMosaic","id":"new-6","enabled":true,"config":{"style":"mosaic","shape":"ellipse","intensity":0.45,"adaptiveScale":true,"paddingRatio":0.15,"featherRatio":0,"color":"#18181B","stickerId":"smile","customStickerPath":null,"followFaceRoll":true,"minConfidence":0.6,"highRecall":false}}',
  '{"type":"upscale","id":"up4","enabled":false,"scale":"4x"}',
  '{"type":"whiteBg","id":"wb","enabled":true,"config":{"autoCutout":false,"canvasPreset":"square1200","contentRatio":0.76,"offsetX":0,"offsetY":0,"backgroundColor":"#FFFFFF","shadowMode":"flatLay","lightAzimuth":315,"lightElevation":62,"shadowIntensity":0.58,"shadowSoftness":0.48}}',
  '{"type":"resize","id":"scale","enabled":true,"mode":{"kind":"scale","percent":33},"withoutEnlargement":true,"filter":"lanczos3","background":"#FFFFFF"}',
  '{"type":"resize","id":"fixed","enabled":true,"mode":{"kind":"fixed","width":1200,"height":1200,"fit":"contain","anchor":"center","transparentPad":true},"withoutEnlargement":true,"filter":"lanczos3","background":null}',
  '{"type":"resize","id":"ratio","enabled":true,"mode":{"kind":"autoCrop","strategy":"fitSubject","sizeSpec":{"kind":"fixedRatio","ratioW":4,"ratioH":3},"marginPercent":10,"marginUnit":"percent","marginPx":40,"overflow":"clampInside","transparentPad":false,"protectFaces":true,"engine":"auto","customRect":{"x":1,"y":2,"width":30,"height":40}},"withoutEnlargement":true,"filter":"lanczos3","background":"#FFFFFF"}',
  '{"type":"resize","id":"fit","enabled":true,"mode":{"kind":"autoCrop","strategy":"fitSubject","sizeSpec":{"kind":"fitContent"},"marginPercent":10,"marginUnit":"px","marginPx":40,"overflow":"padCanvas","transparentPad":false,"protectFaces":true,"engine":"auto","customRect":null},"withoutEnlargement":true,"filter":"lanczos3","background":"#FFFFFF"}',
  '{"type":"rotate","id":"rot","enabled":true,"rotate":270,"flipH":true,"flipV":false}',
  '{"type":"watermark","id":"img","enabled":true,"config":{"kind":"image","text":"Velmora","fontFamily":"Sans","color":"#FFFFFF","imagePath":"/m/logo.png","size":5,"sizeMode":"percent","rotation":0,"opacity":40,"position":"fixed","anchor":"bottomRight","margin":24,"gapX":32,"gapY":32}}',
  '{"type":"faceMosaic","id":"sticker","enabled":true,"config":{"style":"sticker","shape":"ellipse","intensity":0.45,"adaptiveScale":true,"paddingRatio":0.15,"featherRatio":0,"color":"#18181B","stickerId":"star","customStickerPath":null,"followFaceRoll":true,"minConfidence":0.6,"highRecall":false}}',
  '{"mode":{"kind":"edge","edge":"short","pixels":640},"withoutEnlargement":true,"filter":"lanczos3","background":"#FFFFFF","type":"resize","id":"stored-resize","note":"kept","enabled":true}',
  '{"config":{"kind":"text","text":"© me","fontFamily":null,"color":"#FFFFFF","imagePath":"","size":18,"sizeMode":"px","rotation":0,"opacity":40,"position":"fixed","anchor":"bottomRight","margin":24,"gapX":32,"gapY":32},"type":"watermark","id":"stored-mark","enabled":false}',
  '{"scale":"4x","type":"upscale","id":"stored-up","enabled":true}',
];
const RECORDED_OUTPUT =
  '{"format":"jpeg","quality":85,"targetSizeKb":null,"background":"#FFFFFF","keepMetadata":false,"saveMode":"subfolder","subfolderName":"velmora-output","customDir":null,"nameTemplate":"{name}_out","indexStart":1,"indexPad":2,"overwrite":false}';

describe("pipeline run request", () => {
  test("every step kind goes exactly as the chain editor keeps it", () => {
    const sent = JSON.stringify(runRequest(["/a/b.png", "/c.jpg"], chain, OUTPUT_DEFAULTS));
    expect(sent).toBe(`{"inputs":["/a/b.png","/c.jpg"],"steps":[${RECORDED_STEPS.join(",")}],"output":${RECORDED_OUTPUT}}`);
  });

  test.each<[string, PipelineStep, object]>([
    [
      "an unknown scale runs at 2x",
      { ...step("upscale", "u"), scale: "8x" as never },
      { type: "upscale", id: "u", enabled: true, scale: "2x" },
    ],
    [
      "a resize without a mode takes the inspector's default; an unknown filter is left out",
      { type: "resize", id: "r", enabled: true, filter: "bogus" },
      { type: "resize", id: "r", enabled: true, mode: { kind: "edge", edge: "long", pixels: 1920 } },
    ],
    [
      "a watermark field of the wrong type is left out, the rest kept",
      { type: "watermark", id: "w", enabled: true, config: { text: "x", anchor: "middle", size: "12", extra: 1 } },
      { type: "watermark", id: "w", enabled: true, config: { text: "x", extra: 1 } },
    ],
    [
      "a crop rectangle missing a side is left out",
      { type: "resize", id: "c", enabled: true, mode: { kind: "autoCrop", customRect: { x: 1, y: 2, width: 3 } } },
      { type: "resize", id: "c", enabled: true, mode: { kind: "autoCrop" } },
    ],
  ])("%s", (_, given, sent) => {
    expect(JSON.parse(JSON.stringify(runStep(given)))).toEqual(sent);
  });
});
