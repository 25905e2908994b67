// The mockup workspace against the real back end and a device-frame server on 127.0.0.1: the
// catalog synchronised from it, a screenshot framed by its one device, and the live preview
// agreeing with the exported file on where the device and its screen are.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readdirSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { startApp } from "./harness.mjs";

const WS = `section.workspace[data-tool="mockup"]`;
const js = JSON.stringify;
let app;
let server;
let pictures;
const served = {};
let frameFails = false;

function pillow(script, ...args) {
  return execFileSync("/usr/bin/python3", ["-c", script, ...args]).toString();
}

// A 300 x 500 grey device with a transparent 240 x 440 screen at (30, 30) under a 20 px camera
// island (the catalog gives no insets), its mask and a thumbnail.
function makeFrames(dir) {
  pillow(`import sys; from PIL import Image
d = sys.argv[1]
frame = Image.new("RGBA", (300, 500), (70, 70, 80, 255))
frame.paste((0, 0, 0, 0), (30, 30, 270, 470))
frame.paste((70, 70, 80, 255), (120, 30, 180, 50))
frame.save(d + "/frame.webp", lossless=True)
mask = Image.new("L", (300, 500), 0); mask.paste(255, (30, 30, 270, 470)); mask.save(d + "/mask.webp", lossless=True)
frame.resize((30, 50)).save(d + "/thumb.webp", lossless=True)`, dir);
  const ref = (role) => {
    const data = readFileSync(join(dir, `${role}.webp`));
    const sha256 = createHash("sha256").update(data).digest("hex");
    const file = `${sha256.slice(0, 12)}_${role}.webp`;
    served[`/device-frames/assets/${file}`] = data;
    return { file, sha256, sizeBytes: data.length };
  };
  return { frame: ref("frame"), mask: ref("mask"), thumb: ref("thumb") };
}

before(async () => {
  server = createServer((req, res) => {
    const body = served[req.url];
    if (!body || (frameFails && req.url.endsWith("_frame.webp"))) return res.writeHead(body ? 500 : 404).end();
    res.writeHead(200, { "Content-Length": body.length }).end(body);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  app = await startApp({ env: { VELMORA_MOCKUPS_URL: base } });
  pictures = join(app.home, "Pictures");
  mkdirSync(pictures, { recursive: true });
  const refs = makeFrames(pictures);
  const variant = { id: "grey", displayName: "Grey", orientation: "portrait", hexColor: "#46464F",
    frameSize: { width: 300, height: 500 }, screen: { x: 30, y: 30, width: 240, height: 440 }, safeInsets: null, ...refs };
  served["/device-frames/manifest.json"] = Buffer.from(js({
    schemaVersion: 1, manifestVersion: "2027.02.01.0000", updatedAt: "2027-02-01T00:00:00Z",
    assetsBaseUrl: `${base}/device-frames/assets`, categories: [{ id: "phone", sortOrder: 10 }],
    devices: [{ id: "test-phone", category: "phone", brand: "Test", displayName: "Test Phone", sortOrder: 1, variants: [variant] }],
  }));
  pillow(`import sys; from PIL import Image; Image.new("RGB", (240, 440), (30, 170, 90)).save(sys.argv[1])`, join(pictures, "shot.png"));
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
});

after(async () => {
  await app?.stop();
  server?.close();
});

const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
// The device bar and panel re-render as the catalog and frames arrive: click in the page itself.
async function press(css) {
  await app.until(`return document.querySelector(${js(css)}) !== null`, css);
  await app.eval(`const e = document.querySelector(${js(css)}); if (e) e.click(); else throw new Error("gone: " + ${js(css)});`);
}
const dismissToasts = () => app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`);
const toast = (text) => app.until(`return ${FRESH}.find((t) => t.includes(${js(text)}))`, `the toast "${text}"`, 60000);

// The bounding box of the pixels that differ from the white canvas, and the colour at the centre.
const PREVIEW = `(() => { const c = document.querySelector("#mockup-preview");
  const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  let x0 = c.width, y0 = c.height, x1 = -1, y1 = -1;
  for (let y = 0; y < c.height; y++) for (let x = 0; x < c.width; x++) {
    const i = (y * c.width + x) * 4;
    if (d[i] < 200 || d[i + 1] < 200 || d[i + 2] < 200) { x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y); }
  }
  const m = ((c.height >> 1) * c.width + (c.width >> 1)) * 4;
  return { width: c.width, height: c.height, box: [x0, y0, x1, y1], centre: [d[m], d[m + 1], d[m + 2]] }; })()`;

function fileLayout(path) {
  return JSON.parse(pillow(`import sys, json; from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB"); w, h = im.size; px = im.load()
xs = [x for x in range(w) for y in range(0, h, 4) if min(px[x, y]) < 200]
ys = [y for y in range(h) for x in range(0, w, 4) if min(px[x, y]) < 200]
print(json.dumps({"width": w, "height": h, "box": [min(xs), min(ys), max(xs), max(ys)], "centre": px[w // 2, h // 2]}))`, path));
}

test("the catalog comes from the local server and the screenshot gets its device", async () => {
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="mockup"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${WS}:not([hidden]) [data-action="pick-files"]`)})`, "the empty mockup workspace");
  // The workspace's first catalog starts an unforced sync, which stores the server's manifest.
  for (let i = 0; i < 100; i++) {
    const catalog = await app.invoke("mockup_get_catalog", {});
    if (catalog.ok?.source === "cached") break;
    await new Promise((r) => setTimeout(r, 100));
  }
  const catalog = await app.invoke("mockup_get_catalog", {});
  assert.equal(catalog.ok.manifest.devices[0].id, "test-phone");

  // The frame's first download fails; a catalog check tries it again.
  frameFails = true;
  await app.shell("test.queue_dialog", { answer: join(pictures, "shot.png") });
  await app.click(`${WS} [data-action="pick-files"]`);
  await app.until(`return document.querySelector('[data-testid="mockup-item"]')?.textContent.includes("240 × 440")`, "the item header");
  // Reopen the catalog so the workspace lists the synced device, then choose it.
  await press(`${WS} [data-category="phone"]`);
  await app.until(`return document.querySelector(${js(`${WS} .mockup-stage-note.is-error`)})?.textContent.includes("HTTP 500")`,
    "the failed frame on the stage", 30000);
  frameFails = false;
  await press(`${WS} [data-action="sync-catalog"]`);
  await app.until(`return !document.querySelector(${js(`${WS} .mockup-stage-note.is-error`)})`, "the error gone", 30000);
  // The menu lists it (already chosen for the screenshot, its frame on disk) with its thumbnail; the search box filters it out and back.
  await press(`${WS} [data-action="device-menu"]`);
  await app.until(`const row = document.querySelector('[data-device="test-phone"]');
    return row && row.querySelector("img")?.naturalWidth === 30 && row.textContent.includes("240×440")
      && row.querySelector('[data-mark="selected"][title="Cached locally"]')`, "the listed device with its thumbnail");
  const typeSearch = (text) => app.eval(`const box = document.querySelector(".mockup-device-popover input");
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(box, ${js(text)});
    box.dispatchEvent(new Event("input", { bubbles: true }));`);
  await typeSearch("tablet");
  await app.until(`return !document.querySelector('[data-device="test-phone"]')`, "the device filtered out");
  await typeSearch("GREY");
  await app.until(`return document.querySelector('[data-device="test-phone"]')`, "the device found by its variant name");
});

test("preview and export agree on the device and its screen", async () => {
  await press(`[data-device="test-phone"]`);
  await press(`${WS} .segment[data-value="solid"]`);
  await press(`${WS} [data-solid="#FFFFFF"]`);
  await press(`${WS} .segment[data-value="none"]`);
  // Drawn once the frame has arrived: the screen colour at the centre, the grey body around it.
  const preview = await app.until(`const r = ${PREVIEW}; return r.centre[1] > 150 && r.centre[0] < 60 && r.box[0] > 0 ? r : null;`,
    "the framed preview", 30000);
  await dismissToasts();
  await press(`${WS} [data-action="export"]`);
  await toast("1920 × 1440");
  const out = join(pictures, "shot-mockup.png");
  assert.ok(existsSync(out));
  const file = fileLayout(out);
  assert.deepEqual([file.width, file.height], [1920, 1440]);
  // Device 0.8 of the fit: 691 x 1152 at (614, 144) on the export.
  const k = preview.width / file.width;
  for (let i = 0; i < 4; i++) {
    assert.ok(Math.abs(file.box[i] * k - preview.box[i]) <= 2, `edge ${i}: export ${file.box[i] * k}, preview ${preview.box[i]}`);
  }
  assert.deepEqual(file.centre, [30, 170, 90]);
  for (let i = 0; i < 3; i++) assert.ok(Math.abs(preview.centre[i] - file.centre[i]) <= 3, `centre ${preview.centre} vs ${file.centre}`);
});

// Synthetic pointer input at canvas fractions (or, for a handle, at its own centre) moved by dx, dy pixels.
const pointer = (css, dx, dy, at = null) => app.eval(`const el = document.querySelector(${js(css)});
  const r = el.getBoundingClientRect(); const at = ${js(at)};
  const x = at ? r.left + at[0] * r.width : r.left + r.width / 2, y = at ? r.top + at[1] * r.height : r.top + r.height / 2;
  const fire = (type, px, py) => el.dispatchEvent(new PointerEvent(type, { bubbles: true, pointerId: 7, clientX: px, clientY: py }));
  fire("pointerdown", x, y); fire("pointermove", x + ${dx}, y + ${dy}); fire("pointerup", x + ${dx}, y + ${dy});`);
const activePosition = () => app.eval(`return document.querySelector(${js(`${WS} [data-position].is-active`)})?.dataset.position ?? null`);

test("the stage zooms, snaps a dragged device to the centre, scales it from a corner and pans its screen", async () => {
  const shown = () => app.eval(`return document.querySelector("#mockup-preview").getBoundingClientRect().width`);
  // Fitted into the stage less 56 pixels across and 88 down, touching one of the two.
  await app.until(`const s = document.querySelector(".mockup-stage"), c = document.querySelector("#mockup-preview").getBoundingClientRect();
    const room = [s.clientWidth - 56 - c.width, s.clientHeight - 88 - c.height];
    return room.every((r) => r > -1.5) && Math.min(...room) < 1.5`, "the canvas fitted into the stage's room");
  const fit = await shown();
  await press(`${WS} [data-zoom="2.1"]`);
  await app.until(`return Math.abs(document.querySelector("#mockup-preview").getBoundingClientRect().width - ${fit * 2.1}) < 2`, "the 2× zoom");
  await press(`${WS} [data-zoom="1"]`);
  await app.until(`return Math.abs(document.querySelector("#mockup-preview").getBoundingClientRect().width - ${fit}) < 2`, "the fitted zoom");

  await pointer("#mockup-preview", fit * 0.1, 0);
  await app.until(`return !document.querySelector(${js(`${WS} [data-position].is-active`)})`, "the moved device");
  // Back to within 0.014 of the centre: exactly the centre again, so the preset matches.
  await pointer("#mockup-preview", -fit * 0.092, 0, [0.6, 0.5]);
  await app.until(`return document.querySelector(${js(`${WS} [data-position].is-active`)})?.dataset.position === "center"`, "the snapped device");
  assert.equal(await activePosition(), "center");

  // The snap glides on a spring: measure the handle only once it stands still.
  await app.until(`const at = () => { const e = document.querySelector('[data-handle="se"]').getBoundingClientRect(); return e.left + "," + e.top; };
    const before = at(); await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))); return at() === before`, "the device at rest");
  // The south-east handle dragged to 1.25 times its distance from the centre: 80 % becomes 100 %.
  const h = await app.eval(`const c = document.querySelector("#mockup-preview").getBoundingClientRect();
    const e = document.querySelector('[data-handle="se"]').getBoundingClientRect();
    return [e.left + e.width / 2 - (c.left + c.width / 2), e.top + e.height / 2 - (c.top + c.height / 2)]`);
  await pointer(`[data-handle="se"]`, h[0] * 0.25, h[1] * 0.25);
  await app.until(`return [...document.querySelectorAll(${js(`${WS} .mockup-settings *`)})].some((e) => e.children.length === 0 && e.textContent === "100%" /* English writes no space before the sign */)`,
    "the scaled device");

  // The stage's Reset puts the device back in the centre at its size.
  await press(`${WS} [data-action="reset-framing"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-position].is-active`)})?.dataset.position === "center"
    && !document.querySelector('[data-action="reset-framing"]')`, "the framing reset");

  // A double click on the device enters screen-pan mode; Escape leaves it.
  await app.eval(`document.querySelector("#mockup-preview").dispatchEvent(new MouseEvent("dblclick", { bubbles: true,
    clientX: document.querySelector("#mockup-preview").getBoundingClientRect().left + ${fit / 2},
    clientY: document.querySelector("#mockup-preview").getBoundingClientRect().top + 40 + document.querySelector("#mockup-preview").getBoundingClientRect().height / 2 - 40 }))`);
  await app.until(`return document.querySelector("#mockup-preview").dataset.panMode && document.querySelector('[data-action="pan"]')?.textContent === "Done panning"`, "pan mode");
  // Dragging in pan mode moves the crop focus, which "Reset crop focus" puts back.
  await pointer("#mockup-preview", 30, 0);
  await press(`${WS} [data-action="reset-focus"]`);
  await app.until(`return !document.querySelector('[data-action="reset-focus"]')`, "the focus reset");
  await app.eval(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }))`);
  await app.until(`return !document.querySelector("#mockup-preview").dataset.panMode`, "pan mode left");

  // Each preset group shows three tiles until "Show more", and all of them until "Less".
  await press(`${WS} .segment[data-value="gradient"]`);
  const tiles = (group) => app.eval(`return document.querySelectorAll('[data-background="mockup"] [data-group="${group}"] [data-preset]').length`);
  assert.equal(await tiles("cosmic"), 3);
  await press(`[data-background="mockup"] [data-group="cosmic"] [data-action="more"]`);
  await app.until(`return document.querySelectorAll('[data-background="mockup"] [data-group="cosmic"] [data-preset]').length > 3`, "the whole group");
  await press(`[data-background="mockup"] [data-group="cosmic"] [data-action="less"]`);
  assert.equal(await tiles("cosmic"), 3);
});

test("a window offers to avoid the frame's notch, and its custom wallpaper image shows around it", async () => {
  pillow(`import sys; from PIL import Image; Image.new("RGB", (64, 64), (20, 200, 220)).save(sys.argv[1])`, join(pictures, "wall.png"));
  await press(`${WS} .segment[data-value="window"]`);
  // The island found on the frame offers "Avoid notch".
  await app.until(`return [...document.querySelectorAll(${js(`${WS} .mockup-settings *`)})].some((e) => e.children.length === 0 && e.textContent === "Avoid notch")`,
    "the notch switch");
  await press(`${WS} .segment[data-value="custom"]`);
  await press(`[data-background="mockup-wallpaper"] .segment[data-value="image"]`);
  await app.shell("test.queue_dialog", { answer: join(pictures, "wall.png") });
  await press(`[data-background="mockup-wallpaper"] [data-action="choose-image"]`);
  // 8 px inside the screen's left edge (device 691 px wide at x 615, screen from 30 of 300), mid-height.
  await app.until(`const c = document.querySelector("#mockup-preview"); const k = c.width / 1920;
    const p = c.getContext("2d").getImageData(Math.round((615 + 30 * 2.304 + 8) * k), Math.round(720 * k), 1, 1).data;
    return p[0] < 90 && p[1] > 150 && p[2] > 150`, "the wallpaper beside the window");
  await press(`${WS} .segment[data-value="cover"]`);
});

// The device's width over its height on the preview, on every frame for 1.5 s after pressing the flip button.
// The first frames after a flip (the spin's start); how long it takes to settle depends on the frame rate a
// busy machine gives the page, so settling is waited for rather than sampled at a fixed time.
const flipShapes = (label) => app.eval(`[...document.querySelectorAll(${js(`${WS} .mockup-colours .button`)})].find((b) => b.textContent === ${js(label)}).click();
  const shapes = [];
  while (shapes.length < 4) {
    await new Promise((r) => requestAnimationFrame(r));
    const { box } = ${PREVIEW};
    const shape = (box[2] - box[0]) / (box[3] - box[1]);
    if (Number.isFinite(shape)) shapes.push(shape); // a frame with nothing drawn yet is skipped
  }
  return { shapes, reduced: matchMedia("(prefers-reduced-motion: reduce)").matches };`);
const settlesAt = (shape, what) => app.until(`const { box } = ${PREVIEW}; const s = (box[2] - box[0]) / (box[3] - box[1]);
  return Math.abs(s - ${shape}) < 0.02`, what);

test("a flip spins the device into its new orientation and settles upright at its size", async () => {
  await press(`${WS} .segment[data-value="solid"]`);
  await press(`${WS} [data-solid="#FFFFFF"]`);
  await settlesAt(0.6, "the portrait device on white");
  const { shapes, reduced } = await flipShapes("Landscape");
  // Turned a quarter back at first, so it still stands as the 300 x 500 portrait did; then the 500 x 300 frame, unturned.
  if (!reduced) assert.ok(shapes[0] < 0.8, `first frames ${shapes}`);
  await settlesAt(5 / 3, "the landscape device settled upright");
  await flipShapes("Portrait");
  await settlesAt(0.6, "the portrait device again");
});

test("a two-phone template exports both screenshots in their slots", async () => {
  pillow(`import sys; from PIL import Image; Image.new("RGB", (240, 440), (200, 60, 60)).save(sys.argv[1])`, join(pictures, "second.png"));
  await press(`${WS} .segment[data-value="multi"]`);
  await press(`${WS} [data-template="duo-phone-side"]`);
  await press(`${WS} [data-slot="2"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-action="replace"]`)}).textContent === "Add image"`, "the header offers to add");
  await app.shell("test.queue_dialog", { answer: join(pictures, "second.png") });
  await app.eval(`[...document.querySelectorAll(${js(`${WS} .mockup-settings .button`)})].find((b) => b.textContent === "Add image").click()`);
  await app.until(`return document.querySelector('[data-testid="mockup-item"]')?.textContent.startsWith("second.png")`, "the second slot's item");
  await dismissToasts();
  await press(`${WS} [data-action="export"]`);
  await toast("1920 × 1440");
  const out = join(pictures, "shot-mockup-2.png");
  assert.ok(existsSync(out), `a taken name gets the next free number: ${readdirSync(pictures)}`);
  const colours = JSON.parse(pillow(`import sys, json; from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB"); print(json.dumps([im.getpixel((576, 720)), im.getpixel((1344, 720))]))`, out));
  assert.deepEqual(colours, [[30, 170, 90], [200, 60, 60]]);

  // A drop into a three-device layout fills the empty third slot and skips names of other kinds.
  await press(`${WS} [data-template="trio-phone-hero"]`);
  await app.until(`return document.querySelector('[data-slot="3"].is-empty')`, "the empty third slot");
  pillow(`import sys; from PIL import Image; Image.new("RGB", (240, 440), (40, 60, 200)).save(sys.argv[1])`, join(pictures, "third.png"));
  await app.shell("test.drop", { paths: [join(pictures, "notes.txt"), join(pictures, "third.png")] });
  await app.until(`return document.querySelector('[data-slot="3"].is-active:not(.is-empty)')`, "the dropped screenshot in slot 3, selected");

  // Escape clears the slot selection: the per-device values show a dash and cannot change.
  await app.eval(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }))`);
  await app.until(`return [...document.querySelectorAll(${js(`${WS} .mockup-settings *`)})].some((e) => e.children.length === 0 && e.textContent === "—")
    && document.querySelector(${js(`${WS} .mockup-slot-fields`)}).disabled`, "the settings without a selected device");

  // Without a selection the first slot's device goes with the request: Export still runs.
  await dismissToasts();
  await press(`${WS} [data-action="export"]`);
  await toast("1920 × 1440");
  assert.ok(existsSync(join(pictures, "shot-mockup-3.png")), `exported without a selection: ${readdirSync(pictures)}`);

  // A chosen folder shows as a button named after it, which chooses again.
  const exports = join(app.home, "Exports");
  mkdirSync(exports, { recursive: true });
  await app.shell("test.queue_dialog", { answer: exports });
  await press(`${WS} .segment[data-value="folder"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-action="choose-folder"]`)})?.textContent === "Exports"`, "the folder button");
});
