// The crop and resize workspace against the real back end: a batch that brings a folder's photos
// to 1600 px wide next to their sources, and a manual 16:9 crop of a 4000 × 3000 picture.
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
  assert.equal(await app.text(`${MANUAL} [data-action="export"]`), "Export again");
});
