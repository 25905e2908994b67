// The upscale workspace with the generated nearest-neighbour model (tests/fixtures/models/
// generate.py): the download prompt while the model is missing, then a 4× run whose running item
// shows its tile percent and whose result shows in the before/after viewer. The run's model is
// the variant whose tiles take tens of milliseconds each on one thread: with the plain one, the
// twenty tile events could reach a busy page in one burst and draw only 0 % and 100 %.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { installFixtureModel, startApp } from "./harness.mjs";

const MODEL = "4x-nomoswebphoto-realplksr-fp16.onnx";
const WS = `section.workspace[data-tool="upscale"]`;
const js = JSON.stringify;
let app;
let pictures;

const python = (code, ...args) => execFileSync("/usr/bin/python3", ["-c", code, ...args]).toString().trim();

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  pictures = join(app.home, "Pictures");
  mkdirSync(pictures, { recursive: true });
  // 20 tiles of 256 pixels: enough steps for the percent to show between them.
  python(`import sys
from PIL import Image
im = Image.new("RGB", (1200, 1000), (40, 90, 160)); im.paste((240, 200, 40), (300, 250, 900, 750)); im.save(sys.argv[1])`,
  join(pictures, "photo.png"));
});

after(() => app?.stop());

const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
const toast = (text) => app.until(`return ${FRESH}.find((t) => t.startsWith(${js(text)}))`, `the toast "${text}"`, 90000);
const dismissToasts = () => app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`);
const openTool = async () => {
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="upscale"] .tool-card-open`);
};

test("without the model the screen offers its download", async () => {
  await openTool();
  await app.until(`return document.querySelector(".model-prompt")`, "the download prompt");
  await app.eval(`[...document.querySelectorAll(".model-prompt .modal-actions .button")].find((b) => b.textContent === "Later").click()`);
  await app.until(`return !document.querySelector(".model-prompt")`, "the prompt closed");
  assert.equal(await app.text(`${WS} .view-header [data-action="download-model"]`), "Download AI model");
});

test("a 4× run shows its tile percent, then the upscaled file in the viewer", async () => {
  installFixtureModel(app.home, "upscale-slow-tiles.onnx", MODEL);
  await openTool(); // opening the tool reads the model list again
  await dismissToasts();
  await app.shell("test.drop", { paths: [join(pictures, "photo.png")], phase: "drop" });
  assert.equal(await toast("Added"), "Added 1 image");
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="model-row"] .badge`)})?.textContent === "Ready"`, "the model ready");
  await app.click(`#upscale-scale .segment[data-value="4x"]`);
  assert.equal(await app.text(`${WS} [data-testid="upscale-preview-dims"]`), "1200 × 1000 → 4800 × 4000");
  // A waiting item shows the scale it will get and, in the list, the size that gives.
  const railLine = `${WS} [data-testid="compare-rail"] [data-testid="size-line"]`;
  await app.until(`return document.querySelector(${js(railLine)})?.textContent === "1200 × 1000 → 4×"`, "the card's scale badge");
  await app.click(`${WS} .view-header-actions .segment[data-value="list"]`);
  assert.equal(await app.until(`return document.querySelector(${js(`${WS} [data-cell="target"]`)})?.textContent`), "4800 × 4000");
  await app.click(`${WS} .view-header-actions .segment[data-value="compare"]`);
  await app.until(`return document.querySelector(${js(railLine)})`, "the rail again");
  // Every text the running item's viewer line shows, as the page draws it.
  await app.eval(`window.seenProgress = []; window.seenAt = []; window.seenStripe = [];
    new MutationObserver(() => {
      const line = document.querySelector(${js(`${WS} [data-testid="upscale-progress"]`)});
      if (line && window.seenProgress.at(-1) !== line.textContent.trim()) {
        window.seenProgress.push(line.textContent.trim());
        window.seenAt.push(Math.round(performance.now()));
      }
      const stripe = document.querySelector(${js(`${WS} [data-testid="compare-rail"] .card-progress`)});
      if (stripe) window.seenStripe.push(Number(stripe.getAttribute("aria-valuenow")));
    }).observe(document.body, { subtree: true, childList: true, characterData: true });`);
  const railThumb = `return document.querySelector(${js(`${WS} [data-testid="compare-rail"] .item-card-thumb img`)})?.getAttribute("src")`;
  const sourceThumb = await app.until(railThumb, "the rail card's thumbnail");
  await dismissToasts();
  await app.click(`${WS} [data-action="run"]`);
  assert.equal(await toast("Upscaled"), "Upscaled 1 image");
  const [seen, at] = await app.eval(`return [window.seenProgress, window.seenAt]`);
  // The times (ms) say whether the page went without drawing through the run, or the tiles came together.
  assert.ok(seen.some((text) => /^Upscaling ([1-9]\d?)% \((\d+)\/20\)$/.test(text)), `a share between the tiles: ${js(seen)} at ${js(at)}`);
  const stripe = await app.eval(`return window.seenStripe`);
  assert.ok(stripe.some((percent) => percent > 0 && percent < 100), `the rail card's stripe follows the tiles: ${js(stripe)}`);
  const shown = await app.until(`return document.querySelector(${js(`${WS} [data-testid="zoom-result"] img`)})?.getAttribute("src")`,
    "the result in the viewer");
  assert.match(shown, /photo-upscaled\.png\?v=\d+$/);
  // Both pictures fill the stage: no box fitted inside it.
  const fills = await app.eval(`const stage = document.querySelector(${js(`${WS} [data-testid="zoom-stage"]`)}).getBoundingClientRect();
    return [...document.querySelectorAll(${js(`${WS} .zoom-compare-box`)})].map((box) => {
      const r = box.getBoundingClientRect();
      return Math.abs(r.width - stage.width) <= 2 && Math.abs(r.height - stage.height) <= 2;
    });`);
  assert.deepEqual(fills, [true, true]);
  assert.equal(python("import sys; from PIL import Image; print(*Image.open(sys.argv[1]).size)", join(pictures, "photo-upscaled.png")), "4800 4000");
  assert.equal(await app.eval(`return document.querySelector(${js(`${WS} [data-testid="compare-rail"] [data-testid="size-line"]`)})?.textContent`),
    "4800 × 4000 · 4×", "the card: the output size and its scale");
  await app.until(`const src = (() => { ${railThumb} })(); return src && src !== ${js(sourceThumb)}`, "the rail card showing the output");
  // A grid card's last line: both file sizes and the time taken.
  await app.click(`${WS} .view-header-actions .segment[data-value="grid"]`);
  const gridLine = await app.until(`return document.querySelector(${js(`${WS} .item-card-grid [data-testid="size-line"]`)})?.textContent`, "the grid");
  assert.match(gridLine, /^[\d.]+ [KM]?B → [\d.]+ [KM]?B · [\d.]+ m?s$/);
  // A double click on a list row brings it back to the before/after viewer.
  await app.click(`${WS} .view-header-actions .segment[data-value="list"]`);
  await app.until(`return document.querySelector(${js(`${WS} .batch-row[data-item-id]`)})`, "the list");
  await app.eval(`document.querySelector(${js(`${WS} .batch-row[data-item-id]`)}).dispatchEvent(new MouseEvent("dblclick", { bubbles: true }))`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="compare-rail"] .item-card.is-selected`)})`, "the viewer again");
});
