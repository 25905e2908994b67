import { afterEach, describe, expect, test, vi } from "vitest";
import { removeBridge, stubBridge } from "./bridge";

// The list's steps read the local-file address of the shell, so they load against a bridge.
async function load() {
  vi.resetModules();
  stubBridge();
  return import("../src/workspaces/convert/state");
}

afterEach(removeBridge);

const t = (key: string, values?: Record<string, unknown>) => `${key}${values ? JSON.stringify(values) : ""}`;
const original = { saveMode: "original" as const, outputDir: null, suffixEnabled: false, suffix: "-converted" };

describe("convert output names", () => {
  test.each([
    ["photo.jpg", "jpeg", original, "/p/photo-converted.jpg"],
    ["photo.png", "jpeg", original, "/p/photo.jpg"],
    ["photo.JPEG", "webp", original, "/p/photo.webp"],
    ["photo.jpg", "jpeg", { ...original, saveMode: "custom" as const, outputDir: "/P/" }, "/P/photo-converted.jpg"],
    ["photo.jpg", "jpeg", { ...original, saveMode: "custom" as const, outputDir: "/q" }, "/q/photo.jpg"],
    ["photo.png", "png", { ...original, suffixEnabled: true, suffix: "-web" }, "/p/photo-web.png"],
  ] as const)("%s to %s", async (name, target, settings, expected) => {
    const state = await load();
    const item = state.convertItemOf({ path: `/p/${name}`, name, sizeBytes: 1, width: 1, height: 1 }, "x");
    expect(state.requestFor(item, { ...state.DEFAULT_PARAMS, format: target }, settings).output).toBe(expected);
  });

  test("a remembered output is rewritten; the background goes with JPEG only", async () => {
    const state = await load();
    const item = {
      ...state.convertItemOf({ path: "/p/a.png", name: "a.png", sizeBytes: 1, width: 1, height: 1 }, "x"),
      outputPath: "/p/a.jpg",
    };
    expect(state.requestFor(item, state.DEFAULT_PARAMS, original)).toEqual({
      input: "/p/a.png",
      output: "/p/a.jpg",
      format: "jpeg",
      quality: 90,
      background: "#FFFFFF",
      overwrite: true,
    });
    expect(state.requestFor(item, { ...state.DEFAULT_PARAMS, format: "png", quality: 55 }, original)).not.toHaveProperty("background");
    expect(state.requestFor(item, { ...state.DEFAULT_PARAMS, format: "png", quality: 55 }, original).quality).toBe(55);
  });
});

describe("intake, skipping and results", () => {
  test("a probe without a format is a failed item; one with an error but a format stays pending", async () => {
    const state = await load();
    const probe = {
      path: "/p/x.gif",
      name: "x.gif",
      sizeBytes: 3,
      width: 0,
      height: 0,
      format: null,
      pages: 0,
      bitDepth: 0,
      hasAlpha: false,
      error: "unsupported image",
    };
    expect(state.convertItemOf(probe, "Unsupported format")).toMatchObject({ status: "error", error: "unsupported image", format: null });
    expect(state.convertItemOf({ ...probe, path: "/p/x.tif", format: "tiff" }, "Unsupported format")).toMatchObject({
      status: "pending",
      error: null,
      format: "tiff",
    });
  });

  test("same-format images are set aside while the switch is on", async () => {
    const state = await load();
    const of = (name: string) => state.convertItemOf({ path: `/p/${name}`, name, sizeBytes: 1, width: 1, height: 1 }, "x");
    const list = [of("a.jpg"), of("b.png"), of("c.jpeg")];
    const { run, aside } = state.prepare(list, state.DEFAULT_PARAMS);
    expect(run.map((i) => i.name)).toEqual(["b.png"]);
    expect(aside.map((i) => [i.name, i.status])).toEqual([
      ["a.jpg", "skipped"],
      ["c.jpeg", "skipped"],
    ]);
    expect(state.prepare(list, { ...state.DEFAULT_PARAMS, skipSame: false }).aside).toEqual([]);
    // Skipped and done items are run again only when nothing else is open.
    const marked = [
      { ...list[0], status: "skipped" as const },
      { ...list[1], status: "done" as const },
    ];
    expect(state.candidates(marked).map((i) => i.name)).toEqual(["a.jpg", "b.png"]);
    expect(state.closing({ done: 1, failed: 0, cancelled: 0 }, 2)).toEqual({
      kind: "success",
      key: "convert.toast.doneWithSkipped",
      count: 1,
      values: { skipped: 2 },
    });
  });

  test("warnings read as the user's words", async () => {
    const state = await load();
    expect(
      state.warningsText(
        [
          { code: "multiPage", detail: "3" },
          { code: "bitDepth", detail: "16" },
          { code: "alphaFlattened", detail: "#00ff00" },
        ],
        t,
      ),
    ).toBe(
      'convert.warning.multiPage{"count":"3"} · convert.warning.bitDepth{"bits":"16"} · convert.warning.alphaFlattenedColor{"color":"#00FF00"}',
    );
    expect(state.warningsText([{ code: "alphaFlattened", detail: "#ffffff" }, { code: "multiPage" }], t)).toBe(
      'convert.warning.alphaFlattened · convert.warning.multiPage{"count":"2"}',
    );
  });
});
