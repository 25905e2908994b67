// The background-removal workspace and the auto-crop mode with a generated background-removal
// model (tests/fixtures/models/generate.py): the download prompt while the model is missing, a run
// whose cutout shows in the zoomable before/after viewer, a 1:1 auto crop around a subject, and
// pictures added while others are still being detected.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { installFixtureModel, startApp } from "./harness.mjs";

const MODEL = "birefnet-lite-fp16-opset19.onnx";
const WS = `section.workspace[data-tool="remove-bg"]`;
const js = JSON.stringify;
let app;
let pictures;

const python = (code, ...args) => execFileSync("/usr/bin/python3", ["-c", code, ...args]).toString().trim();
// A white square on black, and a transparent PNG whose subject is an opaque green block.
const DRAW = `import sys
from PIL import Image
kind, path = sys.argv[1], sys.argv[2]
if kind == "photo":
    im = Image.new("RGB", (3000, 2000), (90, 90, 90)); im.paste((240, 240, 240), (900, 500, 2100, 1500)); im.save(path, quality=90)
elif kind == "square":
    im = Image.new("RGB", (400, 300), (0, 0, 0)); im.paste((255, 255, 255), (100, 50, 300, 250)); im.save(path, quality=95)
else:
    im = Image.new("RGBA", (600, 400), (0, 0, 0, 0)); im.paste((20, 160, 60, 255), (100, 100, 300, 200)); im.save(path)`;
const alphaAt = (path, x, y) => python("import sys; from PIL import Image; print(Image.open(sys.argv[1]).getpixel((int(sys.argv[2]), int(sys.argv[3])))[3])",
  path, String(x), String(y));

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  pictures = join(app.home, "Pictures");
  mkdirSync(pictures, { recursive: true });
  python(DRAW, "square", join(pictures, "square.jpg"));
  python(DRAW, "sticker", join(pictures, "sticker.png"));
});

after(() => app?.stop());

const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
const toast = (text) => app.until(`return ${FRESH}.find((t) => t.startsWith(${js(text)}))`, `the toast "${text}"`, 90000);
const dismissToasts = () => app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`);
const promptShown = () => app.until(`return document.querySelector(".model-prompt")`, "the download prompt");
const closePrompt = async () => {
  await app.eval(`[...document.querySelectorAll(".model-prompt .modal-actions .button")].find((b) => b.textContent === "Later").click()`);
  await app.until(`return !document.querySelector(".model-prompt")`, "the prompt closed");
};
const openTool = async (tool) => {
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="${tool}"] .tool-card-open`);
};

test("without the model the screen offers its download", async () => {
  await openTool("remove-bg");
  await promptShown();  // opening the tool asks first
  await closePrompt();
  assert.equal(await app.text(`${WS} .view-header [data-action="download-model"]`), "Download AI model");
  await dismissToasts();
  await app.shell("test.drop", { paths: [join(pictures, "square.jpg")], phase: "drop" });
  assert.equal(await toast("Added"), "Added 1 image");
  await app.click(`${WS} .inspector [data-action="download-model"]`);
  await promptShown();
  await closePrompt();
});

test("a run with the model shows the cutout in the before/after viewer", async () => {
  installFixtureModel(app.home, MODEL);
  await openTool("remove-bg");  // opening the tool reads the model list again
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="model-row"] .badge`)})?.textContent === "Ready"`, "the model ready");
  await dismissToasts();
  await app.click(`${WS} [data-action="run"]`);
  assert.equal(await toast("Removed"), "Removed background for 1 image");
  const out = join(pictures, "square-nobg.png");
  assert.equal(alphaAt(out, 200, 150), "235");  // the fixture model's mask of white
  assert.equal(alphaAt(out, 10, 10), "31");
  const shown = await app.until(`return document.querySelector(${js(`${WS} [data-testid="zoom-result"] img`)})?.getAttribute("src")`, "the result in the viewer");
  assert.match(shown, /square-nobg\.png\?v=\d+$/);
  assert.equal(await app.eval(`return document.querySelector(${js(`${WS} [data-testid="compare-rail"] .item-card`)}).getBoundingClientRect().width`),
    156, "the rail's cards are this tool's width");
  assert.equal(await app.text(`${WS} [data-testid="compare-foot"]`), "Drag the divider to compare");
  await app.click(`${WS} [data-testid="zoom-level"]`);
  assert.equal(await app.text(`${WS} [data-testid="zoom-level"]`), "2×");
  assert.equal(await app.text(`${WS} [data-testid="compare-foot"]`), "Drag image to pan · drag divider to compare");
  const clash = await app.eval(`const tools = document.querySelector(${js(`${WS} .zoom-compare-tools`)}).getBoundingClientRect();
    return [...document.querySelectorAll(${js(`${WS} .compare-label`)})].map((label) => label.getBoundingClientRect())
      .some((r) => r.left < tools.right && tools.left < r.right && r.top < tools.bottom && tools.top < r.bottom)`);
  assert.equal(clash, false, "the zoom buttons keep clear of the corner labels");
  assert.equal(await app.text(`${WS} [data-action="run"]`).then((s) => s.replace(/Ctrl.*$/, "").trim()), "Remove again");
  // A double click on a grid card brings it back to the before/after viewer.
  await app.click(`${WS} .view-header-actions .segment[data-value="grid"]`);
  await app.until(`return document.querySelector(${js(`${WS} .item-card-grid`)})`, "the grid");
  await app.eval(`document.querySelector(${js(`${WS} .item-card-grid`)}).dispatchEvent(new MouseEvent("dblclick", { bubbles: true }))`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="compare-rail"] .item-card.is-selected`)})`, "the viewer again");
});

test("auto crop frames a transparent PNG's subject at 1:1", async () => {
  const AUTO = `section.workspace[data-tool="crop"][data-mode="auto"]`;
  await openTool("crop");
  await app.click(`#crop-mode .segment[data-value="auto"]`);
  await app.until(`return document.querySelector(${js(`${AUTO}:not([hidden]) [data-action="pick-folder"]`)})`, "the empty auto mode");
  await dismissToasts();
  await app.shell("test.drop", { paths: [join(pictures, "sticker.png")], phase: "drop" });
  assert.equal(await toast("Added"), "Added 1 image");
  await app.click(`#auto-size-kind .segment[data-value="fixedRatio"]`);
  // The subject found from the image's own alpha, framed with 10 % margins: 250 × 250 around it.
  const box = await app.until(`return document.querySelector(${js(`${AUTO} [data-testid="auto-subject"]`)})
    && document.querySelector(${js(`${AUTO} [data-testid="auto-crop-box"]`)})?.dataset.box`, "the planned crop");
  assert.equal(box, "75,25,250,250");
  assert.equal(await app.text(`${AUTO} [data-testid="auto-size"]`), "600 × 400 → 250 × 250");
  // The card draws the same crop over its picture: from x 75 to 325 of the 600-pixel image.
  const card = await app.eval(`const tile = document.querySelector(${js(`${AUTO} .auto-card-tile`)}).getBoundingClientRect();
    const box = document.querySelector(${js(`${AUTO} [data-testid="auto-card-box"]`)}).getBoundingClientRect();
    return [(box.left - tile.left) / tile.width, box.width / tile.width].map((v) => Math.round(v * 600))`);
  assert.deepEqual(card, [75, 250]);
  assert.equal(await app.text(`${AUTO} [data-testid="summary"]`), "1 image");
  await dismissToasts();
  await app.click(`${AUTO} [data-action="run"]`);
  assert.equal(await toast("Auto-cropped"), "Auto-cropped 1 image");
  assert.equal(python("import sys; from PIL import Image; print(*Image.open(sys.argv[1]).size)", join(pictures, "sticker-autocrop.png")), "250 250");
  assert.match(await app.eval(`return document.querySelector(${js(`${AUTO} [data-testid="size-line"]`)})?.textContent`),
    /^250 × 250 · [\d.]+ K?B$/, "the card: the written size and file size");
  assert.match(await app.text(`${AUTO} [data-testid="summary"]`), /^1 \/ 1.+→.+( · \d+\.\d\ds)?$/);
  await dismissToasts();
  await app.click(`${AUTO} [data-action="reset"]`);
  assert.equal(await toast("Parameters reset"), "Parameters resetCrop & Resize · Auto");
});

test("files added while others are being detected are detected too", async () => {
  const AUTO = `section.workspace[data-tool="crop"][data-mode="auto"]`;
  await app.click(`${AUTO} [data-action="clear"]`);
  const photos = ["a", "b", "c"].map((name) => join(pictures, `photo-${name}.jpg`));
  for (const photo of photos) python(DRAW, "photo", photo);
  // The second drop's detection starts while the model still works through the first.
  await app.shell("test.drop", { paths: photos, phase: "drop" });
  await app.until(`return document.querySelectorAll(${js(`${AUTO} .item-card`)}).length === 3
    && document.querySelector(${js(`${AUTO} [data-testid="detecting"]`)})`, "the first detection", 30000);
  await app.shell("test.drop", { paths: [join(pictures, "sticker.png")], phase: "drop" });
  await app.until(`return document.querySelectorAll(${js(`${AUTO} .item-card`)}).length === 4
    && !document.querySelector(${js(`${AUTO} .processing-overlay`)}) && !document.querySelector(${js(`${AUTO} [data-testid="detecting"]`)})`,
    "every picture detected", 20000);
});
