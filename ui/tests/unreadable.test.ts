import { afterEach, describe, expect, test, vi } from "vitest";

// The shared intake reads the local-file address and the probe through the shell's bridge.
async function load(probe: (paths: string[]) => unknown[] = () => []) {
  vi.resetModules();
  (globalThis as { window?: unknown }).window = {
    __VELMORA__: {
      invoke: async (name: string, args: { paths: string[] }) => (name === "probe_images" ? probe(args.paths) : null),
      listen: () => Promise.resolve(() => {}),
      convertFileSrc: (path: string) => `asset://localhost/${encodeURIComponent(path)}`,
    },
  };
  return {
    unreadable: await import("../src/workspaces/shared/unreadable"),
    items: await import("../src/workspaces/shared/items"),
    runner: await import("../src/workspaces/shared/batch/batchRunner"),
  };
}

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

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
