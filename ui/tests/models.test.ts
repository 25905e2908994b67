import { expect, test } from "vitest";
import { BUILT_IN_MODELS } from "../src/models/catalog";
import {
  entryProgress,
  groupModelEntries,
  groupModelsByTool,
  missingToolModels,
  requiredModelsFor,
  toolModelEntry,
} from "../src/models/entries";
import type { ModelDownloadProgress, ModelStatus } from "../src/commands/types";

const model = (id: string, patch: Partial<ModelStatus> = {}): ModelStatus => ({
  ...BUILT_IN_MODELS.find((m) => m.id === id)!,
  ...patch,
});
const ENCODER = "cutout-sam2.1-hiera-small-encoder-fp16";
const DECODER = "cutout-sam2.1-hiera-small-decoder";
const MATTE = "cutout-vitmatte-small-distinctions-646-fp16";
const REMOVE_BG = "remove-bg-birefnet-lite-fp16";

test("the cutout bundle is one entry of three files; one installed shows it partly there", () => {
  const entries = groupModelEntries([model(ENCODER, { installed: true, installedBytes: 1000 }), model(DECODER), model(MATTE)]);
  expect(entries).toHaveLength(1);
  const [entry] = entries;
  expect([entry.key, entry.name, entry.installedCount, entry.partiallyInstalled, entry.allInstalled]).toEqual([
    "cutout:cutout-sam2.1-vitmatte",
    "SAM 2.1 + ViTMatte",
    1,
    true,
    false,
  ]);
  expect(entry.missingModels.map((m) => m.id)).toEqual([DECODER, MATTE]);
  expect(entry.totalSizeBytes).toBe(1000 + model(DECODER).sizeBytes + model(MATTE).sizeBytes);
});

test("groups follow the tool list; tools outside it come after, in order of appearance", () => {
  const list = [
    model("eraser-big-lama-fp16w"),
    model(REMOVE_BG, { toolId: "zeta" }),
    model(ENCODER),
    model(REMOVE_BG, { id: "x", toolId: "alpha" }),
    model("upscale-nomos-webphoto-realplksr-fp16"),
  ];
  expect(groupModelsByTool(list).map((g) => g.toolId)).toEqual(["cutout", "upscale", "eraser", "zeta", "alpha"]);
});

test("white background and outline need the background model; only required models count", () => {
  const list = [...BUILT_IN_MODELS, model("upscale-nomos-webphoto-realplksr-fp16", { id: "optional", required: false })];
  expect(requiredModelsFor(list, "ecommerce").map((m) => m.id)).toEqual([REMOVE_BG]);
  expect(requiredModelsFor(list, "outline").map((m) => m.id)).toEqual([REMOVE_BG]);
  expect(requiredModelsFor(list, "upscale").map((m) => m.id)).toEqual(["upscale-nomos-webphoto-realplksr-fp16"]);
  expect(requiredModelsFor(list, "compress")).toEqual([]);
});

test("entry progress counts installed files whole and the active file's bytes", () => {
  const entry = groupModelEntries([
    model(ENCODER, { installed: true, installedBytes: 100, sizeBytes: 100 }),
    model(DECODER, { sizeBytes: 200 }),
    model(MATTE, { sizeBytes: 300 }),
  ])[0];
  const progress = (p: Partial<ModelDownloadProgress>): Record<string, ModelDownloadProgress> => ({
    [DECODER]: { modelId: DECODER, downloadedBytes: 0, totalBytes: 0, percent: 0, phase: "downloading", error: null, ...p },
  });
  expect(entryProgress(entry, {}, new Set())).toEqual({ downloading: false, verifying: false, percent: expect.closeTo(100 / 6) });
  // The reported total replaces the catalog size; downloaded bytes are held to the size.
  expect(entryProgress(entry, progress({ downloadedBytes: 150, totalBytes: 400 }), new Set()).percent).toBeCloseTo((250 / 800) * 100);
  expect(entryProgress(entry, progress({ downloadedBytes: 900, totalBytes: 400, phase: "verifying" }), new Set())).toEqual({
    downloading: true,
    verifying: true,
    percent: expect.closeTo((500 / 800) * 100),
  });
  // Marked as downloading before the first event arrives.
  expect(entryProgress(entry, {}, new Set([MATTE])).downloading).toBe(true);
});

test("a tool's own required models, or the ones it names, decide whether it can run and what it shows", () => {
  const cases: [string, ModelStatus[], readonly string[] | undefined, string[], string | null][] = [
    // tool, list, named ids, missing, shown
    ["remove-bg", [model(REMOVE_BG)], undefined, [REMOVE_BG], REMOVE_BG],
    ["remove-bg", [model(REMOVE_BG, { installed: true })], undefined, [], REMOVE_BG],
    ["remove-bg", [], undefined, [], null], // an unread list holds nothing back
    ["cutout", [model(ENCODER, { installed: true }), model(DECODER), model(MATTE)], undefined, [DECODER, MATTE], ENCODER],
    // a tool on another tool's model: unlisted counts as missing
    ["crop", [], [REMOVE_BG], [REMOVE_BG], null],
    ["crop", [model(REMOVE_BG)], [REMOVE_BG], [REMOVE_BG], REMOVE_BG],
    ["crop", [model(REMOVE_BG, { installed: true })], [REMOVE_BG], [], REMOVE_BG],
  ];
  for (const [tool, list, ids, missing, shown] of cases) {
    expect(missingToolModels(list, tool, ids), tool).toEqual(missing);
    expect(toolModelEntry(list, tool, ids)?.id ?? null, tool).toBe(shown);
  }
});
