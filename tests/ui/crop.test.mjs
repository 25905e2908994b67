// The crop and resize workspace against the real back end: a batch that brings a folder's photos
// to 1600 px wide next to their sources (its cards drawn in the shape they will have), a manual
// 16:9 crop of a 4000 × 3000 picture, a square box snapping to a transparent PNG's content, and
// the box framed around a detected subject.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";
import { writeImages } from "./images.mjs";

const WS = `section.workspace[data-tool="crop"]`;
const BATCH = `${WS}:not([data-mode])`;
const MANUAL = `${WS}[data-mode="manual"]`;
const js = JSON.stringify;
let app;
let pictures;

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  pictures = join(app.home, "Pictures");
  await writeImages(app, [
    { path: join(pictures, "trip/one.jpg"), width: 2400, height: 1600 },
    { path: join(pictures, "trip/two.jpg"), width: 1800, height: 2400 },
    { path: join(pictures, "trip/three.png"), width: 2000, height: 1000, type: "image/png" },
    { path: join(pictures, "big/wide.jpg"), width: 4000, height: 3000 },
  ]);
  await app.click(`.tool-card[data-tool="crop"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${BATCH}:not([hidden]) [data-action="pick-folder"]`)})`, "the empty batch mode");
});

after(() => app?.stop());

const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
const toast = (text) => app.until(`return ${FRESH}.find((t) => t.startsWith(${js(text)}))`, `the toast "${text}"`, 90000);
const dismissToasts = () => app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`);
const sizeOf = (path) => execFileSync("/usr/bin/python3", ["-c", "import sys; from PIL import Image; print(*Image.open(sys.argv[1]).size)", path])
  .toString().trim();
const typeInto = (selector, text) => app.eval(`const input = document.querySelector(${js(selector)});
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  input.focus(); setter.call(input, ${js(text)}); input.dispatchEvent(new Event("input", { bubbles: true }));
  input.dispatchEvent(new FocusEvent("blur")); input.blur();`);

test("the empty batch mode names its task and formats; the automatic mode names the model it needs first", async () => {
  assert.equal(await app.text(`${BATCH} .intake-panel h2`), "Drop images to crop & resize");
  assert.equal(await app.text(`${BATCH} .intake-formats`), "JPG · PNG · WebP · HEIC · TIFF");
  const AUTO = `${WS}[data-mode="auto"]`;
  await app.click(`#crop-mode .segment[data-value="auto"]`);
  // The model is not downloaded in a fresh home: its name and size show before any import.
  assert.equal(await app.text(`${AUTO}:not([hidden]) [data-testid="intake-notice"]`),
    "Needs the background-removal model BiRefNet_lite (88 MB) to find subjects");
  await app.click(`${AUTO} #crop-mode .segment[data-value="batch"]`);
  await app.until(`return document.querySelector(${js(`${BATCH}:not([hidden]) [data-action="pick-folder"]`)})`, "the batch mode again");
});

test("a batch brings a folder's photos to 1600 px wide next to their sources", async () => {
  const folder = join(pictures, "trip");
  await dismissToasts();
  await app.shell("test.drop", { paths: readdirSync(folder).map((name) => join(folder, name)), phase: "drop" });
  assert.equal(await toast("Added"), "Added 3 images");
  await app.click(`#crop-mode-kind .segment[data-value="edge"]`);
  await app.click(`#crop-edge .segment[data-value="width"]`);
  await typeInto("#crop-edge-pixels", "1600");
  await app.until(`return document.querySelector("#crop-edge-pixels").value === "1600"`, "1600 px applied");
  // The cards predict the size before the run.
  await app.until(`return [...document.querySelectorAll(${js(`${BATCH} [data-testid="card-dims"]`)})]
    .some((e) => e.textContent.includes("→ 1600 × 2133"))`, "the predicted size");
  const shape = await app.until(`const box = document.querySelector(${js(`${BATCH} [data-name="two.jpg"] [data-testid="thumb-shape-box"]`)});
    const r = box?.getBoundingClientRect(); return r && r.height > 0 && r.width / r.height`, "the card's shaped picture");
  assert.ok(Math.abs(shape - 1600 / 2133) < 0.02, `the card is drawn 3:4, as written: ${shape}`);
  await dismissToasts();
  await app.click(`${BATCH} [data-action="run"]`);
  assert.equal(await toast("Processed"), "Processed 3 images");
  assert.deepEqual(readdirSync(folder).sort(),
    ["one-resized.jpg", "one.jpg", "three-resized.png", "three.png", "two-resized.jpg", "two.jpg"]);
  assert.equal(sizeOf(join(folder, "one-resized.jpg")), "1600 1067");
  assert.equal(sizeOf(join(folder, "two-resized.jpg")), "1600 2133");
  assert.equal(sizeOf(join(folder, "three-resized.png")), "1600 800");
});

test("a manual 16:9 crop of a 4000 × 3000 picture exports 4000 × 2250 as -cropped", async () => {
  await app.click(`#crop-mode .segment[data-value="manual"]`);
  await app.until(`return document.querySelector(${js(`${MANUAL}:not([hidden]) [data-action="pick-file"]`)})`, "the empty manual mode");
  await app.shell("test.queue_dialog", { answer: join(pictures, "big/wide.jpg") });
  await dismissToasts();
  await app.click(`${MANUAL} [data-action="pick-file"]`);
  assert.equal(await toast("Loaded"), "Loaded wide.jpg");
  await app.click(`${MANUAL} [data-ratio="16:9"]`);
  await app.until(`return document.querySelector(${js(`${MANUAL} .crop-box-size`)})?.textContent === "4000 × 2250"`, "the 16:9 box");
  assert.equal(await app.text(`${MANUAL} [data-testid="aspect-label"]`), "16:9");
  assert.equal(await app.eval(`return document.querySelector("#crop-y").value`), "375");
  await dismissToasts();
  await app.click(`${MANUAL} [data-action="export"]`);
  assert.equal(await toast("Exported"), "Exported 4000 × 2250");
  assert.equal(sizeOf(join(pictures, "big/wide-cropped.jpg")), "4000 2250");
  assert.equal(await app.text(`${MANUAL} [data-action="export"]`), "Export againCtrl+Enter");
  assert.equal(await app.text(`${MANUAL} [data-action="reveal-output"]`), "Show in File Manager");
  assert.equal(await app.text(`${MANUAL} [data-action="copy-output"]`), "Copy image");
});

test("a square box snaps its moving edge to a transparent PNG's content and draws a ticked guide", async () => {
  const png = join(pictures, "cutout.png");
  execFileSync("/usr/bin/python3", ["-c", `import sys
from PIL import Image
im = Image.new("RGBA", (800, 600), (0, 0, 0, 0))
im.paste((200, 40, 40, 255), (200, 150, 600, 450))
im.save(sys.argv[1])`, png]);
  await app.shell("test.queue_dialog", { answer: png });
  await dismissToasts();
  await app.click(`${MANUAL} [data-action="change-image"]`);
  assert.equal(await toast("Loaded"), "Loaded cutout.png");
  await app.click(`${MANUAL} [data-action="reset"]`);
  await app.until(`return document.querySelector(${js(`${MANUAL} .crop-box-size`)})?.textContent === "800 × 600"`, "the whole picture");
  await app.click(`${MANUAL} [data-ratio="1:1"]`);
  await app.until(`return document.querySelector(${js(`${MANUAL} .crop-box-size`)})?.textContent === "600 × 600"`, "the square box");
  await app.until(`return document.querySelector(${js(`${MANUAL} [data-testid="crop-box"]`)}).classList.contains("is-gliding")`,
    "a ratio change glides");
  await app.until(`return document.getAnimations().length === 0`, "the box at rest");
  // The right side from 700 to 3 px short of the content's edge at 600: it lands on it, centred as before.
  const geometry = await app.eval(`const box = document.querySelector(${js(`${MANUAL} [data-testid="crop-box"]`)}).getBoundingClientRect();
    const handle = document.querySelector(${js(`${MANUAL} [data-handle="e"]`)}).getBoundingClientRect();
    return { zoom: box.width / 600, x: Math.round(handle.x + handle.width / 2), y: Math.round(handle.y + handle.height / 2) }`);
  const to = { x: Math.round(geometry.x - 97 * geometry.zoom), y: geometry.y };
  const pointer = (actions) => app.wd("POST", app.s("/actions"), { actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }] });
  await pointer([{ type: "pointerMove", x: geometry.x, y: geometry.y }, { type: "pointerDown", button: 0 }, { type: "pause", duration: 50 },
    { type: "pointerMove", duration: 60, x: Math.round((geometry.x + to.x) / 2), y: to.y }, { type: "pointerMove", duration: 60, x: to.x, y: to.y },
    { type: "pause", duration: 50 }]);
  const guide = await app.until(`const g = document.querySelector(${js(`${MANUAL} .crop-guide[data-axis="x"][data-at="600"]`)});
    return g && { ticks: g.querySelectorAll(".crop-guide-tick").length, gliding: document.querySelector(${js(`${MANUAL} [data-testid="crop-box"]`)}).classList.contains("is-gliding") }`,
    "the guide at the content's edge");
  assert.deepEqual(guide, { ticks: 2, gliding: false }, "an edge guide has a tick at each end; a dragged box does not glide");
  await pointer([{ type: "pointerUp", button: 0 }]);
  await app.wd("DELETE", app.s("/actions"));
  assert.equal(await app.text(`${MANUAL} .crop-box-size`), "500 × 500");
  assert.deepEqual(await app.eval(`return ["#crop-x", "#crop-y"].map((id) => document.querySelector(id).value)`), ["100", "50"]);
  await app.eval(`const box = document.querySelector(${js(`${MANUAL} [data-testid="crop-box"]`)}); box.focus();
    box.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight", bubbles: true }))`);
  await app.until(`return document.querySelector("#crop-x").value === "101"`, "the nudge");
  assert.equal(await app.eval(`return document.querySelector(${js(`${MANUAL} [data-testid="crop-box"]`)}).classList.contains("is-gliding")`),
    false, "a nudge jumps");
});

test("a TIFF the view cannot draw shows its format on the manual stage", async () => {
  const tiff = join(pictures, "scan.tif");
  execFileSync("/usr/bin/python3", ["-c", `import sys
from PIL import Image
Image.new("RGB", (64, 48), (20, 90, 160)).save(sys.argv[1])`, tiff]);
  await app.shell("test.queue_dialog", { answer: tiff });
  await dismissToasts();
  await app.click(`${MANUAL} [data-action="change-image"]`);
  assert.equal(await toast("Loaded"), "Loaded scan.tif");
  assert.equal(await app.text(`${MANUAL} [data-testid="picture-fallback"]`), "TIFF");
});

test("auto frame puts a 4:5 box around a transparent PNG's subject; a photo without the model asks for it", async () => {
  await app.shell("test.queue_dialog", { answer: join(pictures, "cutout.png") });
  await dismissToasts();
  await app.click(`${MANUAL} [data-action="change-image"]`);
  assert.equal(await toast("Loaded"), "Loaded cutout.png");
  await app.click(`${MANUAL} [data-ratio="4:5"]`);
  await dismissToasts();
  await app.click(`${MANUAL} [data-action="auto-frame"]`);
  assert.equal(await toast("Framed"), "Framed detected subject");
  // The content is 400 × 300 at (200, 150) of 800 × 600: with its margins too tall for 4:5, the
  // box takes the picture's height and stays centred on the content.
  await app.until(`return document.querySelector(${js(`${MANUAL} .crop-box-size`)})?.textContent === "480 × 600"`, "the framed box");
  assert.deepEqual(await app.eval(`return ["#crop-x", "#crop-y"].map((id) => document.querySelector(id).value)`), ["160", "0"]);

  await app.shell("test.queue_dialog", { answer: join(pictures, "big/wide.jpg") });
  await dismissToasts();
  await app.click(`${MANUAL} [data-action="change-image"]`);
  assert.equal(await toast("Loaded"), "Loaded wide.jpg");
  assert.equal(await app.eval(`return !!document.querySelector(".model-prompt")`), false);
  await dismissToasts();
  await app.click(`${MANUAL} [data-action="auto-frame"]`);
  assert.equal(await toast("BiRefNet"), "BiRefNet_lite model is required for this mode");
  const prompt = await app.until(`return document.querySelector(".model-prompt")?.textContent`, "the download prompt");
  assert.match(prompt, /BiRefNet_lite/);
  assert.equal(await app.text(`${MANUAL} [data-action="auto-frame"]`), "Auto frame subject");
  await app.eval(`[...document.querySelectorAll(".model-prompt .modal-actions .button")].find((b) => b.textContent === "Later").click()`);
  await app.until(`return !document.querySelector(".model-prompt")`, "the prompt closed");
});
