// The watermark workspace against the real back end: the live preview's mark lands where the
// written file has it, the font picker lists the machine's families, a mark that cannot be
// drawn is refused before anything runs, the inspect dialog follows the list, and a double click
// on a grid card or list row opens it in the single preview.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";

const WS = `section.workspace[data-tool="watermark"]`;
const js = JSON.stringify;
let app;
let source;

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  const dir = join(app.home, "Pictures");
  mkdirSync(dir, { recursive: true });
  source = join(dir, "night.png");
  const png = await app.eval(`const c = document.createElement("canvas"); c.width = 640; c.height = 480;
    const g = c.getContext("2d"); g.fillStyle = "#000"; g.fillRect(0, 0, 640, 480);
    return c.toDataURL("image/png").split(",")[1];`);
  writeFileSync(source, Buffer.from(png, "base64"));
  await app.click(`.tool-card[data-tool="watermark"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${WS}:not([hidden]) [data-action="pick-files"]`)})`, "the empty watermark workspace");
  await app.shell("test.queue_dialog", { answer: [source] });
  await app.click(`${WS} [data-action="pick-files"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="watermark-overlay"]`)})?.dataset.mark`, "the live preview");
});

after(() => app?.stop());

const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
const toast = (text) => app.until(`return ${FRESH}.find((t) => t.startsWith(${js(text)}))`, `the toast "${text}"`, 60000);
const dismissToasts = () => app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`);
const typeInto = (css, text) => app.eval(`const input = document.querySelector(${js(css)});
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  setter.call(input, ${js(text)}); input.dispatchEvent(new Event("input", { bubbles: true }));`);

// The ink of the preview canvas in the picture's pixels: [left, top, right, bottom).
async function previewInk() {
  await app.eval(`await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))`);
  return app.eval(`const c = document.querySelector(${js(`${WS} [data-testid="watermark-overlay"]`)});
    const s = Number(c.dataset.scale), d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let l = 1e9, t = 1e9, r = -1, b = -1;
    for (let y = 0; y < c.height; y++) for (let x = 0; x < c.width; x++) {
      if (d[(y * c.width + x) * 4 + 3] < 50) continue;
      l = Math.min(l, x); t = Math.min(t, y); r = Math.max(r, x + 1); b = Math.max(b, y + 1);
    }
    return [l / s, t / s, r / s, b / s];`);
}

// The ink of a written file on its black canvas, read by Pillow.
function outputInk(path) {
  const script = "import sys; from PIL import Image; print(list(Image.open(sys.argv[1]).convert('L').point(lambda v: 255 if v > 50 else 0).getbbox()))";
  return JSON.parse(execFileSync("/usr/bin/python3", ["-c", script, path]).toString());
}

async function runAndRead() {
  await dismissToasts();
  await app.click(`${WS} [data-action="run"]`);
  assert.equal(await toast("Watermarked"), "Watermarked 1 image");
  await app.until(`return document.querySelector(${js(`${WS} [data-status="done"]`)})`, "the item done");
  return outputInk(join(app.home, "Pictures", "night-watermarked.png"));
}

function assertClose(preview, written, what) {
  const worst = Math.max(...preview.map((v, i) => Math.abs(v - written[i])));
  assert.ok(worst <= 2, `${what}: preview ink ${preview.map((v) => v.toFixed(1))} vs written ${written} (off by ${worst.toFixed(2)} px)`);
}

test("the preview's mark and the written mark agree within two pixels, placed and turned", async () => {
  await typeInto("#watermark-size", "12");
  await app.click(`${WS} [data-anchor="bottomRight"]`);
  const placed = await previewInk();
  assert.ok(placed[2] <= 640 - 24 + 1 && placed[3] <= 480 - 24 + 1, `inside the margin: ${placed}`);
  assertClose(placed, await runAndRead(), "bottom right");

  await app.click(`${WS} [data-rotation="30"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="watermark-overlay"]`)})`, "the preview back");
  const turned = await previewInk();
  assertClose(turned, await runAndRead(), "bottom right, turned 30°");
});

test("the font picker lists the machine's families and finds them by name", async () => {
  await app.click(`${WS} [data-action="font-picker"]`);
  await typeInto(`${WS} [data-testid="font-popup"] input`, "dejavu");
  const families = await app.until(`const list = [...document.querySelectorAll(${js(`${WS} .font-option[data-family]`)})].map((e) => e.dataset.family);
    return list.length > 0 && list`, "matching fonts");
  assert.ok(families.includes("DejaVu Sans"), families.join(", "));
  assert.ok(families.every((f) => f.toLowerCase().includes("dejavu")), families.join(", "));
  await app.click(`${WS} .font-option[data-family="DejaVu Sans Mono"]`);
  assert.match(await app.text(`${WS} [data-action="font-picker"]`), /DejaVu Sans Mono/);
});

test("grid cards draw the mark live over their thumbnail until their output is written", async () => {
  await app.click(`${WS} .view-header-actions .segment[data-value="grid"]`);
  const mark = await app.until(`return document.querySelector(${js(`${WS} .item-card-grid [data-testid="watermark-overlay"]`)})?.dataset.mark`,
    "a card's live preview");
  assert.ok(JSON.parse(mark).w > 0);
  await app.click(`${WS} .view-header-actions .segment[data-value="single"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="watermark-viewer"]`)})`, "the single preview again");
});

test("a list row's square preview is live and opens the inspect dialog", async () => {
  await app.click(`${WS} .view-header-actions .segment[data-value="list"]`);
  await app.until(`return document.querySelector(${js(`${WS} .batch-row-thumb [data-testid="watermark-overlay"]`)})?.dataset.mark`,
    "a row's live preview");
  await app.click(`${WS} .batch-row-thumb [data-action="inspect"]`);
  const DIALOG = ".modal.watermark-inspect";
  const mark = await app.until(`return document.querySelector(${js(`${DIALOG} [data-testid="watermark-overlay"]`)})?.dataset.mark`,
    "the inspected live preview");
  assert.ok(JSON.parse(mark).w > 0);
  assert.match(await app.text(`${DIALOG} [data-testid="inspect-info"]`), /Live preview/);
  await app.click(`${DIALOG} .modal-close`);
  await app.until(`return !document.querySelector(${js(DIALOG)})`, "the dialog closed");
  await app.click(`${WS} .view-header-actions .segment[data-value="single"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="watermark-viewer"]`)})`, "the single preview again");
});

test("in the list and the grid a click selects an item and a double click opens it in the single preview", async () => {
  const second = join(app.home, "Pictures", "dawn.png");
  execFileSync("/usr/bin/cp", [source, second]);
  await app.shell("test.queue_dialog", { answer: [second] });
  await app.click(`${WS} [data-action="add-files"]`);
  const row = (layout) => `${WS} ${layout === "list" ? ".batch-row" : ".item-card-grid"}[data-name="dawn.png"]`;
  const shows = (name) => app.until(`return document.querySelector(${js(`${WS} [data-testid="watermark-info"] .watermark-info-name`)})
    ?.textContent === ${js(name)}`, `the single preview of ${name}`);
  for (const layout of ["list", "grid"]) {
    await app.click(`${WS} .view-header-actions .segment[data-value="${layout}"]`);
    await app.until(`return document.querySelector(${js(row(layout))})`, `dawn.png in the ${layout}`);
    await app.eval(`document.querySelector(${js(`${WS} [data-name="night.png"]`)}).click()`);
    await app.click(row(layout));
    assert.deepEqual(await app.eval(`return [...document.querySelectorAll(${js(`${WS} [data-name].is-selected`)})].map((e) => e.dataset.name)`),
      ["dawn.png"], `one selected ${layout} item`);
    await app.eval(`document.querySelector(${js(row(layout))}).dispatchEvent(new MouseEvent("dblclick", { bubbles: true }))`);
    await app.until(`return document.querySelector(${js(`${WS} [data-testid="watermark-viewer"]`)})`, "the single preview");
    await shows("dawn.png");
    await app.eval(`document.querySelector(${js(`${WS} [data-name="night.png"]`)}).click()`);
    await shows("night.png");
  }
  await app.eval(`document.querySelector(${js(`${WS} [data-name="dawn.png"] [aria-label^="Remove"]`)}).click()`);
  await app.until(`return !document.querySelector(${js(`${WS} [data-name="dawn.png"]`)})`, "dawn.png removed");
});

test("an empty text disables the run, and Ctrl+Enter names the reason", async () => {
  await typeInto("#watermark-text", "   ");
  assert.equal(await app.eval(`return document.querySelector(${js(`${WS} [data-action="run"]`)}).disabled`), true);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="watermark-overlay"]`)})?.dataset.mark === ""`,
    "a preview with nothing drawn");
  await dismissToasts();
  await app.eval(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", ctrlKey: true, bubbles: true }))`);
  assert.equal(await toast("Enter watermark"), "Enter watermark text before processing");
});

test("a grid card's zoom button inspects it, and clearing the list closes the dialog", async () => {
  await app.click(`${WS} .view-header-actions .segment[data-value="grid"]`);
  await app.until(`return document.querySelector(${js(`${WS} .item-card-grid [data-action="inspect"]`)})`, "a card's zoom button");
  await app.click(`${WS} .item-card-grid [data-action="inspect"]`);
  await app.until(`return document.querySelector(".modal.watermark-inspect [data-testid='inspect-stage']")`, "the inspect dialog");
  // The dialog is modal: the list is cleared behind it, as a removal from elsewhere would.
  await app.eval(`document.querySelector(${js(`${WS} [data-action="clear"]`)}).click()`);
  await app.until(`return !document.querySelector(".modal.watermark-inspect")`, "the dialog closed with the list");
  assert.equal(await app.text(`${WS} .intake-panel h2`), "Drop images to add a watermark");
});
