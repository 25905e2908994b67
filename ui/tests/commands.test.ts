import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { fakeBridge, installBridge, removeBridge } from "./bridge";

type Layer = typeof import("../src/commands");
// The record a call outside the application would send: it is refused before anything is read.
const UNSENT = undefined as never;

async function loadLayer(bridge: object | undefined): Promise<Layer> {
  vi.resetModules();
  installBridge(bridge);
  return import("../src/commands");
}

afterEach(() => {
  removeBridge();
  vi.restoreAllMocks();
});

// Everything the layer exports that is not a command wrapper.
const NOT_WRAPPERS = new Set([
  "desktop",
  "errorText",
  "listenEvent",
  "sendCommand",
  "canceller",
  "requiredModelOf",
  "MODEL_REQUIRED_PREFIX",
  "onImageDrop",
  "onRawDrop",
  "openDialog",
  "assetUrl",
  "checkUpdate",
  "downloadUpdate",
  "installUpdate",
  "restartApp",
  "startWindowDragging",
]);
// The back end's single-file commands that the interface never sends.
const UNWRAPPED = [
  "compress_image",
  "convert_image",
  "rotate_image",
  "watermark_image",
  "split_image",
  "face_detect_image",
  "exif_clean_image",
];

describe("desktop mode", () => {
  let fake: ReturnType<typeof fakeBridge>;
  let layer: Layer;
  beforeEach(async () => {
    fake = fakeBridge();
    layer = await loadLayer(fake.bridge);
    vi.spyOn(console, "error").mockImplementation(() => {});
  });

  test("there is one wrapper for every command of the back end's table but the seven single-file ones", async () => {
    const table = readFileSync(join(import.meta.dirname, "../../src/app/command_list.h"), "utf8");
    const commands = [...table.matchAll(/^\s*X\([a-z:]+, ([a-z_0-9]+), (?:Sync|Async)\)/gm)].map((m) => m[1]);
    expect(commands).toHaveLength(106);
    for (const [name, value] of Object.entries(layer)) {
      if (NOT_WRAPPERS.has(name) || name.startsWith("on") || typeof value !== "function") continue;
      await (value as (...a: unknown[]) => Promise<unknown>)("/x.png", "v", true);
    }
    const sent = new Set(fake.sent.map((s) => s.name));
    expect([...sent].sort()).toEqual(commands.filter((c) => !UNWRAPPED.includes(c)).sort());
  });

  test.each<[string, (l: Layer) => Promise<unknown>, string, Record<string, unknown>]>([
    ["batches send their list as requests", (l) => l.compressImages([]), "compress_images", { requests: [] }],
    ["cancels send nothing but their name", (l) => l.cancelCompress(), "cancel_compress", {}],
    [
      "subject detection defaults its engine",
      (l) => l.detectSubjectBounds("/a.png"),
      "detect_subject_bounds",
      { path: "/a.png", engine: "auto" },
    ],
    [
      "and in batches",
      (l) => l.detectSubjectsBatch(["/a.png"], "vision"),
      "detect_subjects_batch",
      { paths: ["/a.png"], engine: "vision" },
    ],
    [
      "the GIF preview is its own argument object",
      (l) => l.gifPreview({ input: "/a.gif", inputs: ["/b.gif"], params: { speed: 2 } }),
      "gif_preview",
      { input: "/a.gif", inputs: ["/b.gif"], params: { speed: 2 } },
    ],
    ["a scan is not recursive unless asked", (l) => l.renameScanPaths(["/d"]), "rename_scan_paths", { paths: ["/d"], recursive: false }],
    [
      "face detection is not high-recall unless asked",
      (l) => l.faceDetectBatch(["/a.png"]),
      "face_detect_batch",
      { paths: ["/a.png"], highRecall: false },
    ],
    ["closing without a session sends null", (l) => l.cutoutCloseSession(null), "cutout_close_session", { sessionId: null }],
    ["the device-frame sync", (l) => l.mockupSyncCatalog(true), "mockup_sync_catalog", { force: true }],
    ["clearing the cache clears all by default", (l) => l.mockupClearCache(), "mockup_clear_cache", { unusedOnly: false }],
    ["thumbnails", (l) => l.getThumbnail("/a.png", 360), "get_thumbnail", { path: "/a.png", maxEdge: 360 }],
    ["models", (l) => l.downloadModel("m"), "download_model", { modelId: "m" }],
    ["the theme word", (l) => l.setWindowTheme("system"), "set_window_theme", { theme: "system" }],
  ])("%s", async (_what, call, name, args) => {
    await call(layer);
    expect(fake.sent).toEqual([{ name, args }]);
  });

  test("crop snap targets of an empty path answer nothing without asking", async () => {
    expect(await layer.cropAlphaSnapTargets("")).toBeNull();
    expect(fake.sent).toEqual([]);
  });
});

describe("answers and errors pass unchanged", () => {
  test("the back end's error text reaches the caller character for character", async () => {
    const layer = await loadLayer(fakeBridge(() => Promise.reject("refusing to overwrite the source image")).bridge);
    await expect(layer.compressImages([])).rejects.toBe("refusing to overwrite the source image");
    await expect(layer.fileMeta("/a")).rejects.toBe("refusing to overwrite the source image");
  });

  test("quiet wrappers log '<command> failed' and carry on; app_info answers nothing", async () => {
    const layer = await loadLayer(fakeBridge(() => Promise.reject("no window")).bridge);
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(layer.setWindowTheme("dark")).resolves.toBeUndefined();
    await expect(layer.eraserCloseSession("s1")).resolves.toBeUndefined();
    await expect(layer.appInfo()).resolves.toBeNull();
    await expect(layer.gifClearPreview()).resolves.toBeUndefined();
    expect(log.mock.calls.map((c) => c[0])).toEqual(["set_window_theme failed", "eraser_close_session failed", "app_info failed"]);
    await expect(layer.whiteBgClearPreview()).rejects.toBe("no window"); // not quiet
  });

  test("a subject-detection error that asks for a model names it", async () => {
    const layer = await loadLayer(fakeBridge().bridge);
    expect(layer.requiredModelOf("MODEL_REQUIRED:remove-bg-birefnet-lite-fp16")).toBe("remove-bg-birefnet-lite-fp16");
    expect(layer.requiredModelOf("AI model 'remove-bg-birefnet-lite-fp16' is not downloaded yet")).toBeNull();
  });
});

describe("list_system_fonts", () => {
  test("asked once by many callers; an empty answer gives the built-in list; a failure asks again next time", async () => {
    let reply: () => Promise<unknown> = () => Promise.resolve([{ family: "Cantarell", displayName: "Cantarell" }]);
    const fake = fakeBridge(() => reply());
    const layer = await loadLayer(fake.bridge);
    const three = await Promise.all([layer.listSystemFonts(), layer.listSystemFonts(), layer.listSystemFonts()]);
    expect(fake.sent).toHaveLength(1);
    expect(three.every((fonts) => fonts[0].family === "Cantarell")).toBe(true);

    const fresh = fakeBridge(() => reply());
    const again = await loadLayer(fresh.bridge);
    reply = () => Promise.reject("fontconfig failed");
    const fallback = await again.listSystemFonts();
    expect(fallback.length).toBeGreaterThan(0);
    reply = () => Promise.resolve([]);
    expect((await again.listSystemFonts()).map((f) => f.family)).toEqual(fallback.map((f) => f.family));
    expect(fresh.sent).toHaveLength(2);
    await again.listSystemFonts();
    expect(fresh.sent).toHaveLength(2);
  });
});

describe("events", () => {
  test("an end called before the shell answered still ends the subscription", async () => {
    const fake = fakeBridge();
    const layer = await loadLayer(fake.bridge);
    const end = layer.onShowSettings(() => {});
    end();
    await Promise.resolve();
    await Promise.resolve();
    expect(fake.ends).toEqual(["velmora://show-settings"]);
  });

  test("a failed subscription is logged with its text and ends quietly", async () => {
    const layer = await loadLayer({ ...fakeBridge().bridge, listen: () => Promise.reject("refused") });
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const end = layer.onCompressProgress(() => {});
    await new Promise((r) => setTimeout(r, 0));
    expect(log).toHaveBeenCalledWith("compress progress listener failed", "refused");
    end();
  });

  test("image drops keep images only, and a drop of none of them counts as leaving", async () => {
    const handlers = new Map<string, (p: unknown) => void>();
    const layer = await loadLayer({
      listen: (name: string, handler: (p: unknown) => void) => (handlers.set(name, handler), Promise.resolve(() => {})),
    });
    const seen: unknown[] = [];
    layer.onImageDrop({
      onEnter: (p) => seen.push(["enter", p]),
      onDrop: (p) => seen.push(["drop", p]),
      onLeave: () => seen.push("leave"),
    });
    handlers.get("velmora://drag-enter")!({ paths: ["/a.pdf"], position: { x: 0, y: 0 } });
    handlers.get("velmora://drag-drop")!({ paths: ["/a.pdf", "/b.PNG"], position: { x: 0, y: 0 } });
    handlers.get("velmora://drag-drop")!({ paths: ["/a.pdf"], position: { x: 0, y: 0 } });
    expect(seen).toEqual([["enter", ["/a.pdf"]], ["drop", ["/b.PNG"]], "leave"]);
  });
});

describe("browser preview mode", () => {
  let layer: Layer;
  beforeEach(async () => {
    layer = await loadLayer(undefined);
  });

  test.each<[(l: Layer) => Promise<unknown>, string]>([
    [(l) => l.compressImages([]), "Compression runs in the desktop app only"],
    [(l) => l.convertImages([]), "Conversion runs in the desktop app only"],
    [(l) => l.resizeImage(UNSENT), "Resize runs in the desktop app only"],
    [(l) => l.detectSubjectBounds("/a"), "Subject detection runs in the desktop app only"],
    [(l) => l.rotateImages([]), "Rotate & Flip runs in the desktop app only"],
    [(l) => l.splitImages([]), "Image Split runs in the desktop app only"],
    [(l) => l.upscaleImages([]), "Upscaling runs in the desktop app only"],
    [(l) => l.removeBgImages([]), "Background removal runs in the desktop app only"],
    [(l) => l.cutoutLoadImage("/a"), "Freeform cutout runs in the desktop app only"],
    [(l) => l.eraserUndo("s"), "AI Eraser runs in the desktop app only"],
    [(l) => l.vectorizeCopySvg(null), "Image to SVG runs in the desktop app only"],
    [(l) => l.renameUndo(), "Batch rename runs in the desktop app only"],
    [(l) => l.watermarkImages([]), "Watermarking runs in the desktop app only"],
    [(l) => l.whiteBgPrepare(UNSENT), "Product white-background runs in the desktop app only"],
    [(l) => l.stitchCopyClipboard(UNSENT), "Image stitching runs in the desktop app only"],
    [(l) => l.pipelineRun(UNSENT), "Pipeline runs in the desktop app only"],
    [(l) => l.faceMosaicCopy(UNSENT), "Face mosaic runs in the desktop app only"],
    [(l) => l.outlinePrepare(UNSENT), "Subject outline runs in the desktop app only"],
    [(l) => l.gifProbe("/a.gif"), "GIF editor runs in the desktop app only"],
    [(l) => l.exifCleanImages([]), "EXIF cleaner runs in the desktop app only"],
    [(l) => l.mockupExport(UNSENT), "Screen Mockup export runs in the desktop app only"],
    [(l) => l.mockupCopy(UNSENT), "Screen Mockup copy runs in the desktop app only"],
    [(l) => l.openModelsDir(), "Models folder is available in the desktop app only"],
    [(l) => l.downloadModel("m"), "Model downloads run in the desktop app only"],
    [(l) => l.deleteModel("m"), "Model management runs in the desktop app only"],
  ])("refuses with %#: %s", async (call, text) => {
    await expect(call(layer)).rejects.toThrow(new Error(text));
  });

  test("the fall-backs answer harmless values", async () => {
    expect(await layer.cancelCompress()).toBe(false);
    expect(await layer.appInfo()).toBeNull();
    expect(await layer.listImages("/d")).toEqual([]);
    expect(await layer.renameListDirEntries(["/d"])).toEqual({});
    expect(await layer.subjectDetectCapabilities()).toEqual({ visionAvailable: false, visionForegroundAvailable: false, platform: "web" });
    expect(await layer.cutoutPredictMask(UNSENT)).toEqual({ maskDataUrl: null, hasSelection: false, elapsedMs: 0 });
    expect(await layer.outlineContourPaths(UNSENT)).toEqual({ loops: [] });
    expect(await layer.mockupClearCache()).toEqual({ freedBytes: 0, removedFiles: 0, remainingBytes: 0 });
    const sync = await layer.mockupSyncCatalog(true);
    expect([sync.status, sync.error, sync.catalog.source, sync.catalog.cacheDir]).toEqual(["offlineFallback", null, "snapshot", ""]);
    expect(sync.manifestVersion).toBe(sync.catalog.manifest.manifestVersion);
    await expect(layer.setWindowTheme("dark")).resolves.toBeUndefined();
    await expect(layer.fileMeta("/a")).rejects.toThrow(); // a plain wrapper has no bridge to send through
  });

  test("the built-in model list: the back end's six models, none installed", async () => {
    const models = await layer.listModels();
    expect(models.map((m) => [m.id, m.toolId, m.bundleId, m.installed, m.downloading])).toEqual([
      ["upscale-nomos-webphoto-realplksr-fp16", "upscale", null, false, false],
      ["remove-bg-birefnet-lite-fp16", "remove-bg", null, false, false],
      ["cutout-sam2.1-hiera-small-encoder-fp16", "cutout", "cutout-sam2.1-vitmatte", false, false],
      ["cutout-sam2.1-hiera-small-decoder", "cutout", "cutout-sam2.1-vitmatte", false, false],
      ["cutout-vitmatte-small-distinctions-646-fp16", "cutout", "cutout-sam2.1-vitmatte", false, false],
      ["eraser-big-lama-fp16w", "eraser", null, false, false],
    ]);
    expect(models.every((m) => /^[0-9a-f]{64}$/.test(m.sha256 ?? "") && m.url.startsWith("https://") && !m.url.includes("@"))).toBe(true);
  });

  test("events subscribe to nothing", async () => {
    expect(typeof layer.onShowAbout(() => {})).toBe("function");
    expect(layer.desktop).toBe(false);
  });
});
