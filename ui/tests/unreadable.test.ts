import { afterEach, describe, expect, test, vi } from "vitest";
import { removeBridge, stubBridge } from "./bridge";

// The shared intake reads the local-file address and the probe through the shell's bridge.
async function load(probe: (paths: string[]) => unknown[] = () => []) {
  vi.resetModules();
  stubBridge(async (name, args) => (name === "probe_images" ? probe(args.paths as string[]) : null));
  return {
    unreadable: await import("../src/workspaces/shared/unreadable"),
    items: await import("../src/workspaces/shared/items"),
    runner: await import("../src/workspaces/shared/batch/batchRunner"),
    summary: await import("../src/workspaces/shared/batch/summary"),
    view: await import("../src/workspaces/shared/batch/view"),
    compress: await import("../src/workspaces/compress/tool"),
    outline: await import("../src/workspaces/outline/tool"),
    rotate: await import("../src/workspaces/rotate/state"),
    exif: await import("../src/workspaces/exif/state"),
  };
}

afterEach(removeBridge);

const source = (path: string) => ({ path, name: path.slice(1), sizeBytes: 10, width: 4, height: 3 });

describe("a file that cannot be read among good ones", () => {
  test.each([
    [
      "a known format that does not decode",
      { error: "cannot decode image: invalid or corrupt image data", format: "jpeg" },
      "cannot decode image: invalid or corrupt image data",
    ],
    ["a format the probe does not read, left to the tool", { error: "unsupported image format: com.compuserve.gif", format: null }, null],
    ["a good file", { error: null, format: "png" }, null],
  ] as const)("%s", async (_what, probe, reason) => {
    const { unreadable } = await load();
    expect(unreadable.unreadableReason(probe)).toBe(reason);
  });

  test("is marked with the reader's reason, kept in its place, and taken by no run", async () => {
    const probes: Record<string, unknown> = {
      "/a.jpg": { path: "/a.jpg", name: "a.jpg", sizeBytes: 1, width: 4, height: 3, format: "jpeg", error: null },
      "/bad.jpg": { path: "/bad.jpg", name: "bad.jpg", sizeBytes: 9, width: 0, height: 0, format: "jpeg", error: "corrupt data" },
    };
    const { unreadable, items } = await load((paths) => paths.map((path) => probes[path]));
    const reasons = await unreadable.unreadablePaths(["/a.jpg", "/bad.jpg"]);
    expect([...reasons.keys()]).toEqual(["/bad.jpg"]);
    const good = items.makeItem(source("/a.jpg"), "jpeg");
    const bad = unreadable.markUnreadable(items.makeItem(source("/bad.jpg"), "jpeg"), reasons.get("/bad.jpg")!.error);
    expect(bad).toMatchObject({ format: null, status: "error", error: "corrupt data", unreadable: "corrupt data" });
    const c = items.makeItem(source("/c.jpg"), "jpeg");
    expect(unreadable.inPathOrder(["/a.jpg", "/bad.jpg", "/c.jpg"], [good, c], [bad]).map((item) => item.path)).toEqual([
      "/a.jpg",
      "/bad.jpg",
      "/c.jpg",
    ]);
    expect(items.defaultCandidates([good, bad]).map((item) => item.path)).toEqual(["/a.jpg"]);
    expect(items.defaultCandidates([{ ...good, status: "done" }, bad]).map((item) => item.path)).toEqual(["/a.jpg"]);
  });

  test("a folder listing is probed again only where it found no size", async () => {
    const { unreadable } = await load();
    expect(
      unreadable.unsizedPaths([
        { path: "/a.png", width: 2, height: 2 },
        { path: "/b.jpg", width: 0, height: 0 },
        { path: "", width: 0, height: 0 },
      ]),
    ).toEqual(["/b.jpg"]);
  });

  test("no probe to ask (the browser preview): every file is read as before", async () => {
    vi.resetModules();
    const { unreadablePaths } = await import("../src/workspaces/shared/unreadable");
    expect((await unreadablePaths(["/a.jpg"])).size).toBe(0);
  });
});

describe("a run that ends with failures", () => {
  const t = (key: string, values?: Record<string, unknown>) => `${key}${values ? JSON.stringify(values) : ""}`;
  test.each([
    ["none", [], undefined],
    ["one", [{ name: "a.jpg", reason: "disk full" }], "a.jpg — disk full"],
    [
      "three",
      [
        { name: "a.jpg", reason: "disk full" },
        { name: "b.jpg", reason: "x" },
        { name: "c.jpg", reason: "y" },
      ],
      'a.jpg — disk full (problem.andMore{"count":2})',
    ],
    [
      "a damaged one",
      [{ name: "a.jpg", reason: "cannot decode image: unexpected end of file (truncated image)" }],
      "a.jpg — problem.damaged: cannot decode image: unexpected end of file (truncated image)",
    ],
  ] as const)("names the first failed file and its reason: %s", async (_what, failures, text) => {
    const { runner } = await load();
    expect(runner.failureSummary(failures, t as never)).toBe(text);
  });
});

describe("what is said of a file that never ran", () => {
  test("five compressed and one unreadable: the summary reads 5 / 5, the list's result cells a dash", async () => {
    const { unreadable, items, summary, view, compress } = await load();
    const done = Array.from({ length: 5 }, (_, i) => ({
      ...items.makeItem(source(`/${i}.jpg`), "jpeg"),
      status: "done" as const,
      bytesOut: 6,
      elapsedMs: 3,
    }));
    const bad = unreadable.markUnreadable(items.makeItem(source("/bad.jpg"), "jpeg"), "corrupt data");
    expect(summary.summarize([...done, bad])).toMatchObject({ count: 5, finished: 5, done: 5, totalBytes: 60 });
    const t = (key: string) => key;
    const cells = Object.fromEntries(compress.COMPRESS_VIEW.columns.map((c) => [c.id, view.cellOf(c, bad, t)]));
    expect(cells).toMatchObject({ compressed: "—", saved: "—", time: "—", dims: "4 × 3" });
    expect(
      view.cellOf(
        compress.COMPRESS_VIEW.columns.find((c) => c.id === "original")!,
        bad,
        t,
      ),
    ).toBe("10 B");
    // A failure of a file that did run still reads as one.
    const failed = { ...done[0], status: "error" as const, bytesOut: null, error: "disk full" };
    expect(
      view.cellOf(
        compress.COMPRESS_VIEW.columns.find((c) => c.id === "compressed")!,
        failed,
        t,
      ),
    ).not.toBe("—");
  });

  test("rotate's and exif's own footers count only what a run can take", async () => {
    const { unreadable, rotate, exif } = await load();
    const turned = { ...rotate.rotateItemOf(source("/a.jpg"), "unsupported"), status: "done" as const };
    const badTurn = unreadable.markUnreadable(rotate.rotateItemOf(source("/bad.jpg"), "unsupported"), "corrupt data");
    expect(rotate.summarize([turned, badTurn])).toMatchObject({ count: 1, finished: 1, totalBytes: 20 });
    const cleaned = { ...exif.exifItemOf(source("/a.jpg"), "failed"), status: "done" as const };
    const badClean = unreadable.markUnreadable(exif.exifItemOf(source("/bad.jpg"), "failed"), "corrupt data");
    expect(exif.summarize([cleaned, badClean])).toMatchObject({ total: 2, taken: 1, cleaned: 1, failed: 0 });
  });

  test("an export button counts what the press sends: every runnable item, the unreadable one left out", async () => {
    const { unreadable, items, runner, outline } = await load();
    const tool = outline.OUTLINE_TOOL;
    // After a cancel: two exported, two back to pending, one never readable.
    const list = [
      { ...items.makeItem(source("/a.jpg"), "jpeg"), status: "done" as const, bytesOut: 5 },
      { ...items.makeItem(source("/b.jpg"), "jpeg"), status: "done" as const, bytesOut: 5 },
      items.makeItem(source("/c.jpg"), "jpeg"),
      unreadable.markUnreadable(items.makeItem(source("/bad.jpg"), "jpeg"), "corrupt data"),
      items.makeItem(source("/d.jpg"), "jpeg"),
    ] as never[];
    expect(runner.runCandidates(tool, list, tool.defaults).map((i: { path: string }) => i.path)).toEqual([
      "/a.jpg",
      "/b.jpg",
      "/c.jpg",
      "/d.jpg",
    ]);
  });
});
