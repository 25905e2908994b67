import { afterEach, describe, expect, test, vi } from "vitest";
import type { BatchItem } from "../src/commands/types";
import { removeBridge, stubBridge, type Answer } from "./bridge";

// The batch machinery reads the local-file address of the shell, so it loads against a bridge.
async function load(answer?: Answer) {
  vi.resetModules();
  const { sent } = stubBridge(answer);
  return {
    sent,
    thumbnails: await import("../src/workspaces/shared/thumbnails"),
    batch: await import("../src/workspaces/shared/batchRun"),
    items: await import("../src/workspaces/shared/items"),
    naming: await import("../src/workspaces/shared/naming"),
    state: await import("../src/workspaces/compress/state"),
    summary: await import("../src/workspaces/shared/batch/summary"),
  };
}

afterEach(removeBridge);

describe("thumbnail addresses", () => {
  test("one request per path, version and size; a failure answers the source and is kept", async () => {
    const { sent, thumbnails } = await load(async (_name, args) => {
      if (String(args.path).endsWith("bad.png")) throw "decode failed";
      return `/cache/thumbnails/${String(args.path).split("/").pop()}`;
    });
    const first = await thumbnails.thumbnailUrl("/p/a.png", "?v=1");
    expect(first).toBe(`asset://localhost/${encodeURIComponent("/cache/thumbnails/a.png")}?v=1`);
    await thumbnails.thumbnailUrl("/p/a.png", "?v=1");
    await thumbnails.thumbnailUrl("/p/a.png", "?v=2");
    await thumbnails.thumbnailUrl("/p/a.png", "?v=1", 96);
    expect(await thumbnails.thumbnailUrl("/p/bad.png")).toBe(`asset://localhost/${encodeURIComponent("/p/bad.png")}`);
    await thumbnails.thumbnailUrl("/p/bad.png");
    expect(sent.map((s) => [s.args.path, s.args.maxEdge])).toEqual([
      ["/p/a.png", 360],
      ["/p/a.png", 360],
      ["/p/a.png", 96],
      ["/p/bad.png", 360],
    ]);
  });

  test("the 601st key pushes out the first; a hit does not refresh a key", async () => {
    const { sent, thumbnails } = await load(async (_n, args) => `/t/${String(args.path)}`);
    for (let i = 0; i < 600; i += 1) await thumbnails.thumbnailUrl(`/p/${i}.png`);
    await thumbnails.thumbnailUrl("/p/0.png"); // a hit
    await thumbnails.thumbnailUrl("/p/600.png");
    expect(sent).toHaveLength(601);
    await thumbnails.thumbnailUrl("/p/1.png"); // still cached
    expect(sent).toHaveLength(601);
    await thumbnails.thumbnailUrl("/p/0.png"); // pushed out although it was hit
    expect(sent).toHaveLength(602);
  });

  test.each([
    [`asset://localhost/${encodeURIComponent("/home/u/a b.png")}?v=17`, { path: "/home/u/a b.png", version: "?v=17" }],
    [`http://asset.localhost/${encodeURIComponent("C:\\pics\\a.png")}`, { path: "C:\\pics\\a.png", version: "" }],
    ["asset://localhost/%2Fhome%2Fu%2F.cache%2Fthumbnails%2Fa.jpg", null],
    ["https://example.org/a.png", null],
    ["blob:null/1234", null],
  ])("parseAssetUrl(%s)", async (url, expected) => {
    const { thumbnails } = await load();
    expect(thumbnails.parseAssetUrl(url)).toEqual(expected);
  });
});

type Report = BatchItem<{ output: string; bytesOut: number; elapsedMs: number }>;
const report = (input: string, fields: Partial<Report> = {}): Report => ({
  index: 0,
  input,
  outcome: null,
  error: null,
  cancelled: false,
  ...fields,
});
const done = (input: string) => report(input, { outcome: { output: `${input}.out`, bytesOut: 10, elapsedMs: 3 } });

describe("the batch run", () => {
  async function run(send: (emit: (r: Report) => void) => Promise<Report[]>, keys = ["a", "b", "c"]) {
    const { batch } = await load();
    const results: [string, string][] = [];
    let handler: ((r: Report) => void) | null = null;
    let ended = false;
    const counts = await batch.runBatch({
      requests: keys,
      keys,
      keyOfReport: (r: Report) => r.input,
      subscribe: (h) => {
        handler = h;
        return () => void (ended = true);
      },
      send: () => send((r) => handler!(r)),
      onResult: (key, result) => results.push([key, result.kind]),
    });
    return { counts, results, ended };
  }

  test("the first report of an item wins, from the event or the answer", async () => {
    const { counts, results, ended } = await run(async (emit) => {
      emit(done("a"));
      emit(report("a", { error: "late" }));
      return [report("a", { error: "ignored" }), report("b", { cancelled: true }), report("c", { error: "bad" })];
    });
    expect(results).toEqual([
      ["a", "done"],
      ["b", "cancelled"],
      ["c", "error"],
    ]);
    expect(counts).toEqual({ done: 1, failed: 1, cancelled: 1 });
    expect(ended).toBe(true);
  });

  test("a failed command fails every unreported item with its text and still ends the subscription", async () => {
    const { batch } = await load();
    const errors: (string | null)[] = [];
    let ended = false;
    const counts = await batch.runBatch({
      requests: [1, 2],
      keys: ["a", "b"],
      keyOfReport: (r: Report) => r.input,
      subscribe: () => () => void (ended = true),
      send: () => Promise.reject("Another compression batch is already running"),
      onResult: (_key, result) => errors.push(result.kind === "error" ? result.error : result.kind),
    });
    expect(errors).toEqual(["Another compression batch is already running", "Another compression batch is already running"]);
    expect(counts.failed).toBe(2);
    expect(ended).toBe(true);
  });

  test.each([
    [{ done: 2, failed: 1, cancelled: 3 }, "batch.toast.cancelledPartial", 2],
    [{ done: 0, failed: 0, cancelled: 5 }, "batch.toast.cancelled", 0],
    [{ done: 4, failed: 1, cancelled: 0 }, "compress.toast.failed", 1],
    [{ done: 4, failed: 0, cancelled: 0 }, "compress.toast.done", 4],
  ])("closing toast for %j", async (counts, key, count) => {
    const { batch } = await load();
    expect(batch.closingToast(counts, "compress.toast.failed", "compress.toast.done")).toMatchObject({ key, count });
  });
});

describe("compress naming and list rules", () => {
  const source = { path: "/p/photo.jpg", name: "photo.jpg", sizeBytes: 1000, width: 4, height: 3 };

  test("output names: next to the source always with the suffix, a chosen folder only with the switch on", async () => {
    const { state, naming } = await load();
    const item = state.compressItemOf(source, "Unsupported format");
    const original = { saveMode: "original" as const, outputDir: null, suffixEnabled: false, suffix: " -c:x" };
    expect(state.requestFor(item, original, 70)).toEqual({
      input: "/p/photo.jpg",
      output: "/p/photo-cx.jpg",
      overwrite: false,
      format: "jpeg",
      quality: 70,
    });
    const custom = { ...original, saveMode: "custom" as const, outputDir: "/out/" };
    expect(state.requestFor(item, custom, 70).output).toBe("/out/photo.jpg");
    expect(state.requestFor(item, { ...custom, suffixEnabled: true }, 70).output).toBe("/out/photo-cx.jpg");
    // An item writes over its own earlier output only.
    expect(state.requestFor({ ...item, outputPath: "/p/photo-compressed.jpg" }, original, 70)).toMatchObject({
      output: "/p/photo-compressed.jpg",
      overwrite: true,
    });
    expect(naming.outputProblem({ ...original, suffix: "  " })).toBe("suffixRequired");
    expect(naming.outputProblem({ ...custom, outputDir: null })).toBe("noFolder");
    expect(naming.outputProblem(custom)).toBeNull();
  });

  test("convert adds its own suffix only where the output would be the source", async () => {
    const { naming } = await load();
    const item = { directory: "/p/" };
    const base = { saveMode: "original" as const, outputDir: null, suffixEnabled: false, suffix: "" };
    expect(naming.convertSuffix(item, base, true)).toBe("-converted");
    expect(naming.convertSuffix(item, base, false)).toBe("");
    expect(naming.convertSuffix(item, { ...base, saveMode: "custom", outputDir: "/P" }, true)).toBe("-converted");
    expect(naming.convertSuffix(item, { ...base, saveMode: "custom", outputDir: "/q" }, true)).toBe("");
  });

  test("a quality change keeps remembered outputs, a naming change forgets them; pending items keep their identity", async () => {
    const { state, items } = await load();
    const make = (status: "pending" | "done" | "error", outputPath: string | null) => ({
      ...state.compressItemOf(source, ""),
      status,
      outputPath,
      bytesOut: status === "done" ? 900 : null,
      error: status === "error" ? "x" : null,
    });
    const list = [make("done", "/p/o.jpg"), make("error", "/p/e.jpg"), make("pending", null)];
    const quality = items.throwAwayResults(list, true);
    expect(quality.map((i) => [i.status, i.outputPath, i.bytesOut, i.error])).toEqual([
      ["pending", "/p/o.jpg", null, null],
      ["pending", "/p/e.jpg", null, null],
      ["pending", null, null, null],
    ]);
    expect(quality[2]).toBe(list[2]);
    const naming = items.throwAwayResults(quality, false);
    expect(naming.map((i) => i.outputPath)).toEqual([null, null, null]);
    expect(items.throwAwayResults(naming, false)).toBe(naming);
  });

  test("a report lands on its item: done with its output, cancelled back to pending, failed with its text", async () => {
    const { state, items } = await load();
    const item = { ...state.compressItemOf(source, ""), status: "running" as const };
    const done = items.applyFileResult(
      item,
      { kind: "done", outcome: { output: "/p/photo-c.jpg", bytesOut: 400, elapsedMs: 12 } },
      "Failed",
    );
    expect(done).toMatchObject({ status: "done", bytesOut: 400, outputPath: "/p/photo-c.jpg", elapsedMs: 12, error: null });
    expect(done.outputSrc).toMatch(/^asset:\/\/localhost\/.*\?v=\d+$/);
    expect(items.applyFileResult(done, { kind: "cancelled" }, "Failed")).toMatchObject({
      status: "pending",
      bytesOut: null,
      outputSrc: null,
    });
    expect(items.applyFileResult(item, { kind: "error", error: null }, "Compression failed")).toMatchObject({
      status: "error",
      error: "Compression failed",
    });
    expect(items.applyFileResult(item, { kind: "error", error: "disk full" }, "Compression failed").error).toBe("disk full");
  });

  test("what a press runs, and what the button says", async () => {
    const { state, items } = await load();
    const a = state.compressItemOf(source, "");
    const b = state.compressItemOf({ ...source, path: "/p/b.png", name: "b.png" }, "");
    const tif = state.compressItemOf({ ...source, path: "/p/c.tif", name: "c.tif" }, "Unsupported format");
    expect(tif).toMatchObject({ format: null, error: "Unsupported format", status: "pending" });
    const doneA = { ...a, status: "done" as const };
    expect(items.defaultCandidates([doneA, b, tif]).map((i) => i.path)).toEqual(["/p/b.png"]);
    expect(items.defaultCandidates([doneA, { ...b, status: "done" as const }, tif]).map((i) => i.path)).toEqual([
      "/p/photo.jpg",
      "/p/b.png",
    ]);
    expect(state.actionLabelKey([doneA, b])).toBe("tool.compress.action");
    expect(state.actionLabelKey([doneA, tif])).toBe("compress.rerun");
    expect(state.actionLabelKey([tif])).toBe("tool.compress.action");
  });

  test("the list's time cell stays in milliseconds past a second", async () => {
    const { state } = await load();
    const item = state.compressItemOf(source, "");
    const cases = [
      [{ status: "done", bytesOut: 600, elapsedMs: 1300.4 }, "1300 ms"],
      [{ status: "done", bytesOut: 600, elapsedMs: 12 }, "12 ms"],
      [{ status: "done", bytesOut: 600, elapsedMs: null }, "—"],
      [{ status: "running" }, "…"],
      [{ status: "error" }, "—"],
    ] as const;
    for (const [change, text] of cases) expect(state.elapsedCellText({ ...item, ...change })).toBe(text);
  });

  test("the summary counts failed items (and a tool's own finished ones) as finished and compares the done ones", async () => {
    const {
      state,
      summary: { summarize },
    } = await load();
    const item = state.compressItemOf(source, "");
    const list = [
      { ...item, status: "done", bytesOut: 600 },
      { ...item, status: "error" },
      { ...item, status: "pending" },
    ] as const;
    const summary = summarize(list);
    expect(summary).toMatchObject({ count: 3, finished: 2, done: 1, totalBytes: 3000, doneBytesIn: 1000, doneBytesOut: 600 });
    expect(summary.change).toMatchObject({ kind: "smaller", percent: 40 });
    expect(summarize([item]).change).toBeNull();
    expect(summarize([...list, { ...item, status: "skipped" }], ["skipped"]).finished).toBe(3);
  });
});

describe("shared batch texts", () => {
  test("a tool's own keys win, the shared ones fill the rest and all exist", async () => {
    const { screenTexts, toolTexts, viewTexts } = await import("../src/workspaces/shared/batch/texts");
    const { en } = await import("../src/i18n/locales/en");
    const screen = screenTexts({
      title: "tool.split.label",
      hint: "h",
      count: "split.count",
      formats: "f",
      desktopOnly: "d",
      layouts: { stage: "split.layout.stage" },
    });
    expect(screen.count).toBe("split.count");
    expect(screen.layouts).toEqual({
      compare: "compress.layout.compare",
      grid: "compress.layout.grid",
      list: "compress.layout.list",
      stage: "split.layout.stage",
    });
    const run = toolTexts({
      label: "l",
      added: "a",
      emptyFolder: "e",
      desktopOnly: "d",
      itemFailed: "i",
      toastFailed: "f",
      toastDone: "t",
    });
    const shared = [
      screen.add,
      screen.addFolder!,
      screen.clearList,
      screen.pickFiles,
      screen.pickFolder!,
      ...Object.values(screen.layouts),
      run.noFolder,
      run.suffixRequired,
      ...Object.values(viewTexts()),
    ].filter((key) => key !== "split.layout.stage");
    expect(shared.filter((key) => !(key in en))).toEqual([]);
  });
});
