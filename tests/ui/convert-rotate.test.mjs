// The convert and rotate workspaces against the real back end: a folder converted to WebP with
// the warnings of its sources on the cards, a back-end failure shown with its own text, and two
// cards turned differently and written over their sources.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";
import { writeImages } from "./images.mjs";

const CONVERT = `section.workspace[data-tool="convert"]`;
const ROTATE = `section.workspace[data-tool="rotate"]`;
const js = JSON.stringify;
let app;
let pictures;

// Pillow writes what a canvas cannot: a three-page TIFF and a 16-bit PNG.
function pillow(script, ...args) {
  execFileSync("/usr/bin/python3", ["-c", script, ...args]);
}
// The pixel size and the colour at (x, y) as Pillow reads them.
function pixelOf(path, x, y) {
  const out = execFileSync("/usr/bin/python3", ["-c",
    "import sys, json; from PIL import Image; im = Image.open(sys.argv[1]); print(json.dumps([im.size, im.convert('RGB').getpixel((int(sys.argv[2]), int(sys.argv[3])))]))",
    path, String(x), String(y)]);
  return JSON.parse(out.toString());
}

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  pictures = join(app.home, "Pictures");
  mkdirSync(join(pictures, "mixed"), { recursive: true });
  await writeImages(app, [{ path: join(pictures, "mixed/photo.jpg"), width: 320, height: 240 }]);
  pillow(`import sys; from PIL import Image
pages = [Image.new("RGB", (64, 48), c) for c in ("red", "green", "blue")]
pages[0].save(sys.argv[1], save_all=True, append_images=pages[1:])
Image.new("I;16", (40, 30), 40000).save(sys.argv[2])`, join(pictures, "mixed/scan.tif"), join(pictures, "mixed/deep.png"));
  writeFileSync(join(pictures, "mixed/notes.txt"), "not an image");
  mkdirSync(join(pictures, "bad"), { recursive: true });
  writeFileSync(join(pictures, "bad/broken.jpg"), "not an image");
  mkdirSync(join(pictures, "turn"), { recursive: true });
  // Left half red, right half blue: a mirror or a turn shows where red ends up.
  pillow(`import sys; from PIL import Image
for path, size in ((sys.argv[1], (80, 40)), (sys.argv[2], (60, 30))):
    im = Image.new("RGB", size, "blue"); im.paste("red", (0, 0, size[0] // 2, size[1])); im.save(path, quality=95)`,
  join(pictures, "turn/wide.png"), join(pictures, "turn/flat.jpg"));
});

after(() => app?.stop());

const queueDialog = (answer) => app.shell("test.queue_dialog", { answer });
const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
const toast = (text) => app.until(`return ${FRESH}.find((t) => t.startsWith(${js(text)}))`, `the toast "${text}"`, 60000);
const dismissToasts = () => app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`);
const cards = (ws) => app.eval(`return [...document.querySelectorAll(${js(`${ws} [data-item-id]`)})].map((e) => ({
  name: e.dataset.name, status: e.dataset.status,
  warnings: e.querySelector("[data-warnings]")?.dataset.warnings ?? "",
  mark: e.querySelector(".status-mark")?.title ?? "",
  badge: e.querySelector('[data-testid="transform-badge"]')?.textContent ?? "" }))`);
const byName = async (ws) => Object.fromEntries((await cards(ws)).map((c) => [c.name, c]));
// The card buttons carry lazy tooltips: the pointer's arrival mounts the tooltip around the
// button, and a driver's click at that same moment would land on the button it replaced.
async function press(css) {
  await app.until(`return document.querySelector(${js(css)})`, css);
  await app.eval(`document.querySelector(${js(css)}).click()`);
}
async function openTool(id, ws) {
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="${id}"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${ws}:not([hidden]) [data-action="pick-folder"]`)})`, `the empty ${id} workspace`);
}

test("a folder converted to WebP: the sources' warnings on their cards", async () => {
  await openTool("convert", CONVERT);
  await queueDialog(join(pictures, "mixed"));
  await dismissToasts();
  await app.click(`${CONVERT} [data-action="pick-folder"]`);
  assert.equal(await toast("Added"), "Added 3 images");
  await app.click(`#convert-format .segment[data-value="webp"]`);
  await dismissToasts();
  await app.click(`${CONVERT} [data-action="run"]`);
  assert.equal(await toast("Converted"), "Converted 3 images");
  assert.deepEqual(readdirSync(join(pictures, "mixed")).sort(),
    ["deep.png", "deep.webp", "notes.txt", "photo.jpg", "photo.webp", "scan.tif", "scan.webp"]);
  const shown = await byName(CONVERT);
  assert.equal(shown["scan.tif"].warnings, "Only page 1 was converted (3 pages total)");
  assert.equal(shown["deep.png"].warnings, "Source is 16-bit; output is 8-bit");
  assert.equal(shown["photo.jpg"].warnings, "");
  assert.ok(Object.values(shown).every((c) => c.status === "done"));
  assert.deepEqual(pixelOf(join(pictures, "mixed/scan.webp"), 5, 5)[0], [64, 48]);
});

test("a file the back end cannot read is shown with the back end's own text and never run", async () => {
  const direct = await app.invoke("convert_images", { requests: [{ input: join(pictures, "bad/broken.jpg"),
    output: join(pictures, "bad/broken.webp"), format: "webp" }] });
  const text = direct.ok[0].error;
  assert.ok(text && text.length > 0);
  await dismissToasts();
  await app.shell("test.drop", { paths: [join(pictures, "bad/broken.jpg")], phase: "drop" });
  assert.equal(await toast("Added"), "Added 1 image");
  // Marked as it comes in, by the same reader the run would use.
  const marked = (await byName(CONVERT))["broken.jpg"];
  assert.deepEqual([marked.status, marked.mark], ["error", text]);
  await dismissToasts();
  await app.click(`${CONVERT} [data-action="run"]`);
  const broken = (await byName(CONVERT))["broken.jpg"];
  assert.deepEqual([broken.status, broken.mark], ["error", text]);
  assert.deepEqual(readdirSync(join(pictures, "bad")), ["broken.jpg"]);
});

test("two cards turned differently are written over their sources", async () => {
  await openTool("rotate", ROTATE);
  await queueDialog(join(pictures, "turn"));
  await dismissToasts();
  await app.click(`${ROTATE} [data-action="pick-folder"]`);
  assert.equal(await toast("Added"), "Added 2 images");
  const card = (name) => `${ROTATE} [data-name="${name}"]`;
  await press(`${card("wide.png")} [data-action="rotate-right"]`);
  await press(`${card("flat.jpg")} [data-action="flip-h"]`);
  await app.until(`return document.querySelectorAll(${js(`${ROTATE} [data-testid="transform-badge"]`)}).length === 2`, "two badges");
  const before = await byName(ROTATE);
  assert.deepEqual([before["wide.png"].badge, before["flat.jpg"].badge], ["90°", "H"]);
  await app.click(`#rotate-target .segment[data-value="overwrite"]`);
  await app.until(`return document.querySelector('[data-testid="overwrite-warning"]')`, "the overwrite warning");
  assert.equal(await app.text(`${ROTATE} [data-action="run"]`), "Overwrite 2 filesCtrl+Enter");
  await dismissToasts();
  await app.click(`${ROTATE} [data-action="run"]`);
  assert.equal(await toast("Overwrote"), "Overwrote 2 images");

  // Pillow: the wide picture stands upright with red on top; the flat one has red on the right.
  assert.deepEqual(pixelOf(join(pictures, "turn/wide.png"), 20, 5), [[40, 80], [255, 0, 0]]);
  const [size, right] = pixelOf(join(pictures, "turn/flat.jpg"), 55, 15);
  assert.deepEqual(size, [60, 30]);
  assert.ok(right[0] > 200 && right[2] < 60, `red on the right: ${right}`);
  assert.deepEqual(readdirSync(join(pictures, "turn")).sort(), ["flat.jpg", "wide.png"], "no temporary file left");
  const after = await byName(ROTATE);
  for (const name of ["wide.png", "flat.jpg"]) assert.deepEqual([after[name].status, after[name].mark, after[name].badge], ["done", "Overwritten", ""]);

  // The cards now are the new files, upright as they are: nothing is left to send.
  await dismissToasts();
  await app.click(`${ROTATE} [data-action="rotate-all-half"]`);
  await app.click(`${ROTATE} [data-action="reset-all"]`);
  await app.eval(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", ctrlKey: true, bubbles: true }))`);
  assert.equal(await toast("Rotate or flip"), "Rotate or flip at least one image first");
});
