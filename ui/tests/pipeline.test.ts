import { describe, expect, test } from "vitest";
import { OUTPUT_DEFAULTS, exampleName, targetSizeOf } from "../src/workspaces/pipeline/output";
import {
  diagnose,
  moveStep,
  newStep,
  optimizeOrder,
  projectSizes,
  requiredModels,
  stepSummary,
  type PipelineStep,
  type StepType,
} from "../src/workspaces/pipeline/steps";
import { applyProgress, type PipelineItem } from "../src/workspaces/pipeline/items";
import { normalizeStep } from "../src/workspaces/pipeline/presets";
import { convertSize } from "../src/workspaces/pipeline/WatermarkFields";

const chain = (...types: StepType[]) => types.map((type) => newStep(type));
const BIREFNET = "remove-bg-birefnet-lite-fp16";
const UPSCALE = "upscale-nomos-webphoto-realplksr-fp16";

describe("pipeline chain", () => {
  test("required models follow the enabled steps and an earlier cutout", () => {
    const autoCrop = (engine: string, customRect: unknown = null): PipelineStep => ({
      ...newStep("resize"),
      mode: { kind: "autoCrop", engine, customRect, sizeSpec: { kind: "fitContent" } },
    });
    const off = { ...newStep("removeBg"), enabled: false };
    const cases: [PipelineStep[], string[]][] = [
      [[off, ...chain("rotate", "watermark", "faceMosaic")], []],
      [chain("upscale", "removeBg", "whiteBg"), [UPSCALE, BIREFNET]],
      [[{ ...newStep("whiteBg"), config: { autoCutout: false } }], []],
      // Without a vision service here, "auto" finds the subject on the model too.
      [[autoCrop("auto")], [BIREFNET]],
      [[autoCrop("auto", { x: 0, y: 0, width: 5, height: 5 })], []],
    ];
    for (const [steps, ids] of cases) expect(requiredModels(steps)).toEqual(ids);
  });

  test("diagnostics, the projected size limit and optimize order", () => {
    const steps = chain("watermark", "upscale", "removeBg", "rotate", "whiteBg", "faceMosaic");
    const { list, canOptimize } = diagnose(steps, null);
    expect(list.map((d) => d.code)).toEqual(["upscaleBeforeRemoveBg", "watermarkBeforeCrop"]);
    expect(canOptimize).toBe(true);
    expect(optimizeOrder(steps).map((s) => s.type)).toEqual(["rotate", "removeBg", "upscale", "whiteBg", "faceMosaic", "watermark"]);
    const big = chain("upscale");
    expect(diagnose(big, { width: 6000, height: 5000 }).list).toEqual([
      { code: "exceedsMaxPixels", severity: "error", stepId: big[0].id, detail: "12000 × 10000" },
    ]);
    const turned = projectSizes(
      [...chain("rotate"), { ...newStep("resize"), mode: { kind: "scale", percent: 50 }, withoutEnlargement: false }],
      {
        width: 400,
        height: 200,
      },
    );
    expect([...turned.values()].map(({ width, height }) => [width, height])).toEqual([
      [200, 400],
      [100, 200],
    ]);
  });

  test("a dragged step lands in the gap it is dropped into", () => {
    const steps = chain("rotate", "resize", "watermark", "faceMosaic");
    const [rotate, , watermark, mosaic] = steps.map((s) => s.id);
    const cases: [string, number, StepType[]][] = [
      [rotate, 3, ["resize", "watermark", "rotate", "faceMosaic"]],
      [rotate, 4, ["resize", "watermark", "faceMosaic", "rotate"]],
      [mosaic, 0, ["faceMosaic", "rotate", "resize", "watermark"]],
      [watermark, 2, ["rotate", "resize", "watermark", "faceMosaic"]],
      [watermark, 3, ["rotate", "resize", "watermark", "faceMosaic"]],
      [watermark, 99, ["rotate", "resize", "faceMosaic", "watermark"]],
      ["gone", 0, ["rotate", "resize", "watermark", "faceMosaic"]],
    ];
    for (const [id, gap, types] of cases) expect(moveStep(steps, id, gap).map((s) => s.type)).toEqual(types);
  });

  test("card summaries", () => {
    expect(chain("removeBg", "upscale", "resize", "rotate", "watermark", "faceMosaic").map(stepSummary)).toEqual([
      "BiRefNet_lite · Alpha",
      "RealPLKSR · 2x",
      "long 1920px",
      "90°",
      "Velmora · 5%",
      "mosaic · 45%",
    ]);
  });
});

describe("pipeline output", () => {
  test("the example name is the back end's", () => {
    const o = { ...OUTPUT_DEFAULTS, indexStart: 0, indexPad: 2, nameTemplate: "{name}_{index}" };
    expect(exampleName(o, "cat.jpg", null, "jpeg")).toBe("cat_00.jpg");
    expect(exampleName({ ...o, nameTemplate: "../{dims}", format: "original" }, "a.png", { width: 3, height: 2 }, "png")).toBe("_3x2.png");
    expect(exampleName({ ...o, nameTemplate: "..." }, ".hidden", null, null)).toBe(".hidden_out.jpg");
  });

  test("a typed target size is held within 10 ... 50000 KB, and anything but a positive number clears it", () => {
    const typed = ["", " ", "abc", "0", "-5", "499.6", "3", "90000"].map(targetSizeOf);
    expect(typed).toEqual([null, null, null, null, null, 500, 10, 50000]);
  });

  test("progress payloads move a card through its steps", () => {
    const item = { status: "running", totalSteps: 2, stepIndex: 0, version: 0 } as PipelineItem;
    const upscaling = applyProgress(item, { status: "running", stepIndex: 1, totalSteps: 2, stepType: "upscale", stepPercent: 50 });
    expect([upscaling.stepIndex, upscaling.activeStepType, upscaling.stepPercent]).toEqual([1, "upscale", 50]);
    const failed = applyProgress(upscaling, { status: "error", error: null });
    expect([failed.status, failed.error, failed.activeStepType]).toEqual(["error", "Unknown error", null]);
    const done = applyProgress(item, {
      status: "done",
      outcome: { output: "/o.jpg", outputFormat: "jpeg", width: 4, height: 3, bytesOut: 9, elapsedMs: 1 },
    });
    expect([done.status, done.outputPath, done.stepIndex, done.version]).toEqual(["done", "/o.jpg", 2, 1]);
  });
});

describe("pipeline presets", () => {
  test("stored steps are normalised onto today's defaults", () => {
    const white = normalizeStep({
      type: "whiteBg",
      id: "w",
      enabled: true,
      config: { lightAzimuth: -90, lightElevation: 5, shadowMode: "x" },
    });
    expect([white?.config?.lightAzimuth, white?.config?.lightElevation, white?.config?.shadowMode, white?.config?.autoCutout]).toEqual([
      270,
      15,
      "none",
      true,
    ]);
    const resize = normalizeStep({ type: "resize", id: "r", filter: "nearest", mode: { kind: "scale", percent: 20 } });
    expect([resize?.filter, resize?.mode?.percent, resize?.enabled]).toEqual(["lanczos3", 20, true]);
    const mark = normalizeStep({ type: "watermark", id: "m", config: { fontFamily: "  ", sizeMode: "em" } });
    expect([mark?.config?.fontFamily, mark?.config?.sizeMode, mark?.config?.text]).toEqual([null, "px", "Velmora"]);
    expect(normalizeStep({ type: "blur", id: "b" })).toBeNull();
  });
});

test("the watermark's size unit converts against the reference side", () => {
  expect([
    convertSize(5, "px", 1000),
    convertSize(5, "px", 100),
    convertSize(48, "percent", 1600),
    convertSize(3000, "percent", 1000),
  ]).toEqual([50, 8, 3, 100]);
});
