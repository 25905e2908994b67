// The face-mosaic workspace on the real astronaut photograph (tests/fixtures/faces): detection
// on intake, a weak face hidden by the threshold, a box dragged on the stage, the sticker
// preview, an export that covers only the boxes, and "No face found" for a picture without one.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, unlinkSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { startApp } from "./harness.mjs";

const FACES = join(dirname(fileURLToPath(import.meta.url)), "../fixtures/faces/generated");
const WS = `section.workspace[data-tool="face-mosaic"]`;
const js = JSON.stringify;
let app;
let pictures;

const python = (code, ...args) => execFileSync("/usr/bin/python3", ["-c", code, ...args]).toString().trim();
const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
const toast = (text) => app.until(`return ${FRESH}.find((t) => t.startsWith(${js(text)}))`, `the toast "${text}"`, 90000);
const dismissToasts = () => app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`);
const boxes = () => app.eval(`return [...document.querySelectorAll(${js(`${WS} .mosaic-box[data-region]`)})].map((b) => b.dataset.region + ":" + b.dataset.box)`);

before(async () => {
  execFileSync("bash", [join(FACES, "../fetch.sh"), FACES]);
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  pictures = join(app.home, "Pictures");
  mkdirSync(pictures, { recursive: true });
  // The photograph with a weaker face: a smaller, fainter copy of its own, pasted on the suit.
  python(`import sys
from PIL import Image
a = Image.open(sys.argv[1]).convert("RGB")
face = a.crop((160, 60, 300, 200)).resize((48, 48), Image.LANCZOS)
a.paste(Image.blend(a.crop((160, 360, 208, 408)), face, 0.7), (160, 360))
a.save(sys.argv[2])`, join(FACES, "astronaut.png"), join(pictures, "astronaut.png"));
  python("import sys; from PIL import Image; Image.new('RGB', (320, 240), (128, 128, 128)).save(sys.argv[1])", join(pictures, "plain.png"));
});

after(() => app?.stop());

test("detect, hide a weak face, drag a box, preview a sticker and export", async () => {
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="face-mosaic"] .tool-card-open`);
  await app.until(`return document.querySelector('section.workspace[data-tool="face-mosaic"]:not([hidden]) [data-action="pick-files"], section.workspace[data-tool="face-mosaic"]:not([hidden]) .intake-panel')`, "the empty screen");
  await app.shell("test.drop", { paths: [join(pictures, "astronaut.png")], phase: "drop" });
  // The photograph's face (confidence 0.92) and the weaker one (about 0.75) at the default 60 %.
  await app.until(`return document.querySelectorAll(${js(`${WS} .mosaic-box[data-region]`)}).length === 2`, "two boxes", 60000);
  assert.equal(await app.text(`${WS} [data-testid="faces-chip"]`), "2 faces");
  const meta = await app.eval(`return [...document.querySelectorAll(${js(`${WS} [data-testid="card-meta"] > span`)})].map((s) => s.textContent)`);
  assert.match(meta.join(" "), /^[\d.]+ [KM]?B PNG$/, "the card's size and format");

  // Raising the threshold step by step (5 % each, up to 90 %) hides the weak one and keeps the face.
  let shown = 2;
  for (let step = 0; step < 6 && shown === 2; ++step) {
    await app.eval(`const thumb = document.querySelector(${js(`${WS} #mosaic-threshold [role="slider"]`)});
      thumb.focus(); thumb.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight", bubbles: true }))`);
    await new Promise((done) => setTimeout(done, 300));
    shown = await app.eval(`return document.querySelectorAll(${js(`${WS} .mosaic-box[data-region]`)}).length`);
  }
  await app.until(`return document.querySelectorAll(${js(`${WS} .mosaic-box[data-region]`)}).length === 1`, "the weak face hidden");
  const [before] = await boxes();
  assert.match(before, /^face-0:179,82,95,95$/);
  assert.equal(await app.text(`${WS} [data-testid="faces-chip"]`), "1 face");

  // Drag the face's box 60 screen pixels to the right: it moves by 60 / scale image pixels.
  const moved = await app.eval(`const box = document.querySelector(${js(`${WS} .mosaic-box[data-region="face-0"]`)});
    const r = box.getBoundingClientRect(); const scale = r.width / 94.534;
    const at = (type, dx) => box.dispatchEvent(new PointerEvent(type, { bubbles: true, button: 0, pointerId: 1, isPrimary: true,
      clientX: r.left + r.width / 2 + dx, clientY: r.top + r.height / 2 }));
    at("pointerdown", 0); at("pointermove", 30); at("pointermove", 60); at("pointerup", 60);
    return Math.round(179.208 + 60 / scale)`);
  await app.until(`return document.querySelector(${js(`${WS} .mosaic-box[data-region="face-0"]`)})?.dataset.box.startsWith(${js(`${moved},82,`)})`,
    "the box moved");
  assert.equal(await app.text(`${WS} .item-card .badge`), "Edited");

  // The sticker style draws the chosen sticker in the live preview.
  await app.click(`${WS} #mosaic-style .segment[data-value="sticker"]`);
  await app.click(`${WS} [data-testid="sticker-picker"] [data-sticker="cat"]`);
  await app.until(`const c = document.querySelector(${js(`${WS} [data-testid="mosaic-preview"]`)});
    return c.dataset.drawn === "sticker:1" && c.dataset.sticker.endsWith("/stickers/cat.png")`, "the cat sticker drawn");
  const loaded = await app.eval(`return new Promise((done) => { const i = new Image(); i.onload = () => done(i.naturalWidth + "x" + i.naturalHeight);
    i.onerror = () => done("missing"); i.src = "/stickers/cat.png"; })`);
  assert.equal(loaded, "256x256", "the page serves the back end's stickers");

  // Export: the moved box is covered, pixels away from it are the source's own.
  await dismissToasts();
  await app.click(`${WS} [data-action="run"]`);
  assert.equal(await toast("Exported"), "Exported 1 masked image");
  const compare = `import sys
from PIL import Image
a = Image.open(sys.argv[1]).convert("RGB"); b = Image.open(sys.argv[2]).convert("RGB")
def same(x, y): return a.getpixel((x, y)) == b.getpixel((x, y))
x = int(sys.argv[3]) + 47
print(same(10, 10), same(480, 480), same(x, 129), same(184, 384))`;
  // Outside, the face's centre as moved, the old centre of the weak face (not sent: hidden).
  const [corner, far, covered, weak] = python(compare, join(pictures, "astronaut.png"), join(pictures, "astronaut-mosaic.png"), String(moved)).split(" ");
  assert.deepEqual([corner, far, covered, weak], ["True", "True", "False", "True"]);
});

test("a picture without a face says so", async () => {
  await app.shell("test.drop", { paths: [join(pictures, "plain.png")], phase: "drop" });
  await app.until(`return document.querySelectorAll(${js(`${WS} .item-card`)}).length === 2`, "the second card");
  await app.eval(`document.querySelectorAll(${js(`${WS} .item-card`)})[1].click()`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="mosaic-hint"]`)})?.textContent === "No face found"`, "the no-face note", 60000);
  assert.equal(await app.eval(`return document.querySelectorAll(${js(`${WS} .mosaic-box[data-region]`)}).length`), 0);

  // Every export takes every image, the one exported before included, as the button counts them.
  await dismissToasts();
  assert.match(await app.text(`${WS} [data-action="run"]`), /^Export 2/);
  await app.click(`${WS} [data-action="run"]`);
  assert.equal(await toast("Exported"), "Exported 2 masked images");

  // Dropping only what is listed already adds nothing, and says so.
  await dismissToasts();
  await app.shell("test.drop", { paths: [join(pictures, "astronaut.png")], phase: "drop" });
  assert.equal(await toast("No supported"), "No supported image files found");

  // A picture gone from disk fails its detection: the card's chip carries an error mark.
  unlinkSync(join(pictures, "plain.png"));
  await app.click(`${WS} [data-action="redetect"]`);
  const plainChip = `${WS} .item-card[data-name="plain.png"] [data-testid="faces-chip"]`;
  await app.until(`return document.querySelector(${js(`${plainChip} [data-testid="chip-error"]`)})`, "the error mark", 60000);
  assert.equal(await app.text(plainChip), "—");
});
