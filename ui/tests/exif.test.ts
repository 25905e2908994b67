import { afterEach, describe, expect, test, vi } from "vitest";
import { removeBridge, stubBridge } from "./bridge";

// The item records read the local-file address of the shell, so they load against a bridge.
async function load() {
  vi.resetModules();
  stubBridge();
  return import("../src/workspaces/exif/state");
}

afterEach(removeBridge);

const report = (over: Record<string, unknown> = {}) => ({
  path: "/p/photo.JPG",
  format: "jpeg",
  width: 4,
  height: 3,
  sizeBytes: 900,
  metadataBytes: 100,
  hasIccProfile: false,
  isAnimated: false,
  hasGps: true,
  hasRemovableAll: true,
  riskFlags: ["gps"],
  groups: {},
  rawTags: [],
  ...over,
});

describe("clean requests", () => {
  test.each([
    ["beside the source with the default suffix", {}, { saveMode: "original" }, { output: "/p/photo-clean.JPG", overwrite: false }],
    ["an empty suffix next to the source falls back", {}, { saveMode: "original", suffix: "" }, { output: "/p/photo-clean.JPG" }],
    ["a chosen folder without the suffix keeps the name", {}, { saveMode: "custom", outputDir: "/out/" }, { output: "/out/photo.JPG" }],
    ["in place: output is the input", { saveTarget: "overwrite" }, {}, { output: "/p/photo.JPG", overwrite: true }],
    ["keep orientation off bakes whatever policy was chosen", { keepOrientation: false }, {}, { orientationPolicy: "bakePixels" }],
    ["gpsOnly keeps the chosen policy", { mode: "gpsOnly", keepOrientation: false }, {}, { orientationPolicy: "keepMinimalTag" }],
  ])("%s", async (_what, params, output, expected) => {
    const state = await load();
    const item = state.exifItemOf(
      { path: "/p/photo.JPG", name: "photo.JPG", sizeBytes: 0, width: 0, height: 0, report: report() as never },
      "failed",
    );
    const request = state.requestFor(
      item,
      { ...state.DEFAULT_PARAMS, ...params } as never,
      { ...state.DEFAULT_OUTPUT, outputDir: null, ...output } as never,
    );
    expect(request).toMatchObject({ input: "/p/photo.JPG", ...expected });
  });
});

test("an item is cleanable by the scope's flag; a skipped outcome and a cancel land as such", async () => {
  const state = await load();
  const source = { path: "/p/a.png", name: "a.png", sizeBytes: 0, width: 0, height: 0 };
  const clean = state.exifItemOf({ ...source, report: report({ hasGps: false, hasRemovableAll: true }) as never }, "x");
  expect([state.isCleanable(clean, "all"), state.isCleanable(clean, "gpsOnly")]).toEqual([true, false]);
  const failed = state.exifItemOf({ ...source, error: "cannot read /p/a.png: gone" }, "x");
  expect([failed.status, failed.error, state.isCleanable(failed, "all")]).toEqual(["error", "cannot read /p/a.png: gone", false]);
  const outcome = {
    input: "/p/a.png",
    output: "/p/a.png",
    overwritten: false,
    skipped: true,
    bytesIn: 9,
    bytesOut: 9,
    metadataRemovedBytes: 0,
    lossless: true,
  };
  expect(state.applyResult(clean, { kind: "done", outcome }, "x").status).toBe("skipped");
  expect(state.applyResult({ ...clean, status: "running" }, { kind: "cancelled" }, "x").status).toBe("pending");
});

test("filters: GPS and metadata by the source's report, clean takes cleaned items and clean reports", async () => {
  const state = await load();
  const source = (name: string) => ({ path: `/p/${name}`, name, sizeBytes: 0, width: 0, height: 0 });
  const gps = state.exifItemOf({ ...source("gps.jpg"), report: report() as never }, "x");
  const meta = state.exifItemOf({ ...source("meta.jpg"), report: report({ hasGps: false }) as never }, "x");
  const plain = state.exifItemOf({ ...source("plain.png"), report: report({ hasGps: false, hasRemovableAll: false }) as never }, "x");
  const failed = state.exifItemOf({ ...source("broken.jpg"), error: "unreadable" }, "x");
  const done = { ...meta, id: "done", status: "done" as const };
  const list = [gps, meta, plain, failed, done];
  expect(state.filterCounts(list)).toEqual({ all: 5, gps: 1, risk: 3, clean: 2 });
  expect(list.filter((item) => state.matchesFilter(item, "clean"))).toEqual([plain, done]);
  expect(state.filterCounts([])).toEqual({ all: 0, gps: 0, risk: 0, clean: 0 });
});

test.each([
  ["no selection goes to the first", ["a", "b", "c"], null, 1, "a"],
  ["up from no selection also goes to the first", ["a", "b", "c"], null, -1, "a"],
  ["a selection filtered away goes to the first", ["a", "b"], "z", 1, "a"],
  ["down moves on", ["a", "b", "c"], "a", 1, "b"],
  ["held at the end", ["a", "b", "c"], "c", 1, "c"],
  ["held at the start", ["a", "b", "c"], "a", -1, "a"],
  ["an empty list selects nothing", [], "a", 1, null],
] as const)("arrow keys: %s", async (_what, ids, current, step, expected) => {
  const state = await load();
  expect(state.steppedSelection(ids, current, step)).toBe(expected);
});

test.each([
  ["the next item takes the place", ["a", "b", "c"], "b", "b", "c"],
  ["the last removed falls back to the one before", ["a", "b", "c"], "c", "c", "b"],
  ["another item removed keeps the selection", ["a", "b", "c"], "a", "c", "c"],
  ["the only item leaves nothing", ["a"], "a", "a", null],
] as const)("removal: %s", async (_what, ids, removed, current, expected) => {
  const state = await load();
  expect(state.selectionAfterRemoval(ids, removed, current)).toBe(expected);
});

test("an inspecting item fills in from its answer; a cancel or a failure lands as the answer says", async () => {
  const state = await load();
  const waiting = state.inspectingItemOf({ path: "/p/a.jpg", name: "a.jpg", sizeBytes: 0, width: 0, height: 0 });
  expect([waiting.status, waiting.format, state.isCleanable(waiting, "all")]).toEqual(["inspecting", "jpeg", false]);
  const ready = state.applyInspect(waiting, { path: "/p/a.jpg", report: report({ format: "png", width: 0 }) as never }, "x");
  expect([ready.status, ready.format, ready.width, ready.height, state.isCleanable(ready, "all")]).toEqual(["pending", "png", 0, 3, true]);
  expect(state.applyInspect(waiting, { path: "/p/a.jpg", error: "not an image" }, "x")).toMatchObject({
    status: "error",
    error: "not an image",
  });
  expect(state.applyInspect(waiting, { path: "/p/a.jpg" }, "Inspection failed").error).toBe("Inspection failed");
  expect(state.applyInspect(waiting, { path: "/p/a.jpg", cancelled: true }, "x")).toBe(waiting);
  expect(state.applyInspect({ ...ready, status: "inspecting" }, { path: "/p/a.jpg", cancelled: true }, "x").status).toBe("pending");
});

describe("inspect answers land on the item they were sent for", () => {
  // Batch one was sent for item "old" before "Clear list"; the same file added again is item "new".
  const old = new Map([
    ["/p/a.jpg", "old"],
    ["/p/b.jpg", "oldB"],
  ]);
  const fresh = new Map([["/p/a.jpg", "new"]]);
  test.each([
    ["an event while the cleared batch is still under way is dropped", [old, fresh], new Set(["new"]), "/p/a.jpg", undefined, null],
    ["the new batch's own answer lands", [old, fresh], new Set(["new"]), "/p/a.jpg", fresh, "new"],
    ["the cleared batch's answer finds nothing of its own", [old, fresh], new Set(["new"]), "/p/a.jpg", old, null],
    ["once the cleared batch has ended, events land again", [fresh], new Set(["new"]), "/p/a.jpg", undefined, "new"],
    ["an event of a batch whose items are listed lands", [old], new Set(["old", "oldB"]), "/p/b.jpg", undefined, "oldB"],
    ["a path no batch holds lands nowhere", [fresh], new Set(["new"]), "/p/z.jpg", undefined, null],
  ] as const)("%s", async (_what, batches, listed, path, from, expected) => {
    const state = await load();
    expect(state.inspectTarget(batches, path, listed, from)).toBe(expected);
  });
});

describe("the closing toast of a clean", () => {
  const outcome = (removed: number, skipped = false) => ({
    input: "/p/a.jpg",
    output: "/p/a-clean.jpg",
    overwritten: false,
    skipped,
    bytesIn: 10,
    bytesOut: 10 - removed,
    metadataRemovedBytes: removed,
    lossless: true,
  });
  const size = (bytes: number) => `${bytes} B`;
  test.each([
    [
      "a failed command says so with its text",
      { done: 0, failed: 2, cancelled: 0, commandError: "boom" },
      [],
      { kind: "error", key: "exif.error.cleanFailed", description: "boom" },
    ],
    [
      "a cancel counts cleaned files, not skipped ones",
      { done: 2, failed: 0, cancelled: 3 },
      [outcome(5), outcome(0, true)],
      { kind: "info", key: "exif.toast.cancelled", values: { done: 1, cancelled: 3 } },
    ],
    [
      "failures warn",
      { done: 1, failed: 1, cancelled: 0 },
      [outcome(5)],
      { kind: "warning", key: "exif.toast.partial", values: { done: 1, failed: 1 } },
    ],
    [
      "cleaned files with the metadata removed",
      { done: 3, failed: 0, cancelled: 0 },
      [outcome(5), outcome(7), outcome(0, true)],
      { kind: "success", key: "exif.toast.done", count: 2, values: { saved: "12 B" } },
    ],
    [
      "nothing but already clean files",
      { done: 2, failed: 0, cancelled: 0 },
      [outcome(0, true), outcome(0, true)],
      { kind: "info", key: "exif.toast.allSkipped", count: 2 },
    ],
  ] as const)("%s", async (_what, counts, outcomes, expected) => {
    const state = await load();
    expect(state.exifClosing(counts, outcomes, size)).toMatchObject(expected);
  });
});

test("a failed clean command puts the items it never answered back to where they were", async () => {
  const state = await load();
  const source = { path: "/p/a.jpg", name: "a.jpg", sizeBytes: 0, width: 0, height: 0 };
  const item = { ...state.exifItemOf({ ...source, report: report() as never }, "x"), status: "running" as const };
  expect(state.applyResult(item, { kind: "error", error: "bridge gone", command: true }, "x")).toMatchObject({
    status: "pending",
    error: null,
  });
  expect(state.applyResult(item, { kind: "error", error: "disk full" }, "x")).toMatchObject({ status: "error", error: "disk full" });
});

test("every labelled field key has an English label; other keys show their raw name", async () => {
  const state = await load();
  const { en } = await import("../src/i18n/locales/en");
  const keys = [
    "gps.coordinates",
    "gps.latitude",
    "gps.longitude",
    "gps.altitude",
    "gps.direction",
    "gps.timestamp",
    "camera.make",
    "camera.model",
    "camera.lensMake",
    "camera.lensModel",
    "camera.focalLength",
    "camera.focalLength35mm",
    "camera.aperture",
    "camera.shutter",
    "camera.iso",
    "camera.exposureBias",
    "camera.meteringMode",
    "camera.flash",
    "camera.whiteBalance",
    "camera.bodySerial",
    "camera.lensSerial",
    "camera.makerNote",
    "datetime.original",
    "datetime.digitized",
    "datetime.modified",
    "datetime.timezone",
    "meta.comment",
    "software.name",
    "software.artist",
    "software.copyright",
    "software.description",
    "software.userComment",
    "file.format",
    "file.dimensions",
    "file.orientation",
    "file.bitDepth",
    "file.colorSpace",
    "file.iccProfile",
    "file.embeddedThumbnail",
    "xmp.creatorTool",
    "xmp.createDate",
    "xmp.modifyDate",
    "xmp.creator",
    "xmp.rights",
    "xmp.description",
    "xmp.softwareAgent",
    "xmp.editHistory",
    "iptc.byline",
    "iptc.copyright",
    "iptc.city",
    "iptc.province",
    "iptc.country",
    "iptc.caption",
    "iptc.keywords",
  ];
  const labels = keys.map((key) => state.fieldLabelKey({ key, rawName: key, value: "" }));
  expect(labels.filter((label) => label === null || !(label in en))).toEqual([]);
  expect(new Set(labels).size).toBe(keys.length);
  expect(["ai.prompt", "constructor", "camera"].map((key) => state.fieldLabelKey({ key, rawName: "x", value: "" }))).toEqual([
    null,
    null,
    null,
  ]);
});
