// The split workspace against the real back end: a photo planned 3 × 3 with its cuts and tile
// numbers drawn over the stage, written into its own folder as nine tiles of the planned sizes,
// and a 1 × 1 grid that cannot run.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";
import { writeImages } from "./images.mjs";

const WS = `section.workspace[data-tool="split"]`;
const js = JSON.stringify;
let app;
let pictures;

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  pictures = join(app.home, "Pictures");
  await writeImages(app, [{ path: join(pictures, "trip/beach.jpg"), width: 1000, height: 750 }]);
});

after(() => app?.stop());

const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
const toast = (text) => app.until(`return ${FRESH}.find((t) => t.startsWith(${js(text)}))`, `the toast "${text}"`, 60000);
const dismissToasts = () => app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`);
const textOf = (css) => app.eval(`return document.querySelector(${js(css)})?.textContent ?? null`);
const typeInto = (css, text) => app.eval(`const input = document.querySelector(${js(css)});
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  setter.call(input, ${js(text)}); input.dispatchEvent(new Event("input", { bubbles: true }));`);

// Each tile's pixel size as Pillow reads it, by file name.
function tileSizes(folder) {
  const out = execFileSync("/usr/bin/python3", ["-c",
    "import sys, os, json; from PIL import Image; d = sys.argv[1]; print(json.dumps({n: Image.open(os.path.join(d, n)).size for n in sorted(os.listdir(d))}))",
    folder]);
  return JSON.parse(out.toString());
}

test("a photo split 3 × 3: the stage shows the plan, the run writes it", async () => {
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="split"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${WS}:not([hidden]) [data-action="pick-folder"]`)})`, "the empty split workspace");
  assert.equal(await textOf(`${WS} .intake-panel h2`), "Drop images to split");

  await dismissToasts();
  await app.shell("test.drop", { paths: [join(pictures, "trip/beach.jpg")], phase: "drop" });
  assert.equal(await toast("Added"), "Added 1 image");
  const stageCuts = `${WS} [data-testid="split-stage"] [data-testid="split-cuts"]`;
  await app.until(`return document.querySelector(${js(stageCuts)})`, "the cut overlay on the stage");

  // Two inner cuts each way, nine numbered tiles, the plan in words and the names it writes.
  assert.equal(await app.eval(`return document.querySelector(${js(stageCuts)}).dataset.cuts`), "4");
  assert.deepEqual(await app.eval(`return [...document.querySelectorAll(${js(`${WS} .split-tile-label`)})].map((e) => e.textContent)`),
    ["01", "02", "03", "04", "05", "06", "07", "08", "09"]);
  assert.equal(await textOf(`${WS} [data-testid="stage-plan"]`), "3×3 · 9 tiles · 333–334 × 250 px");
  assert.equal(await textOf(`${WS} [data-testid="total-tiles"]`), "9 tiles total");
  assert.equal(await textOf(`${WS} [data-testid="naming-preview"]`), "beach_01.jpg … beach_09.jpg");
  assert.equal(await textOf(`${WS} [data-testid="split-estimate"]`), "1 img → 9 tiles");

  await dismissToasts();
  await app.click(`${WS} [data-action="run"]`);
  assert.equal(await toast("Split 1"), "Split 1 image into 9 tiles");
  const folder = join(pictures, "trip/beach");
  const sizes = tileSizes(folder);
  assert.deepEqual(Object.keys(sizes), Array.from({ length: 9 }, (_, i) => `beach_0${i + 1}.jpg`));
  // Columns 333, 334, 333 wide, rows 250 high: the cuts the stage drew.
  assert.deepEqual(Object.values(sizes).map(([w]) => w), [333, 334, 333, 333, 334, 333, 333, 334, 333]);
  assert.ok(Object.values(sizes).every(([, h]) => h === 250));
  assert.match(await textOf(`${WS} [data-action="run"]`), /^Split again/);
  assert.equal(await textOf(`${WS} [data-testid="summary-tiles"]`), "9 tiles");

  // Again: every image done, so all run again into a fresh folder beside the first.
  await dismissToasts();
  await app.click(`${WS} [data-action="run"]`);
  assert.equal(await toast("Split 1"), "Split 1 image into 9 tiles");
  assert.deepEqual(readdirSync(join(pictures, "trip")).sort(), ["beach", "beach-2", "beach.jpg"]);
});

test("a 1 × 1 grid cannot run and says why", async () => {
  await typeInto("#split-rows", "1");
  await typeInto("#split-cols", "1");
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="grid-hint"]`)}).textContent === "Set rows or columns to at least 2"`,
    "the single-tile hint");
  assert.equal(await app.eval(`return document.querySelector(${js(`${WS} [data-action="run"]`)}).disabled`), true);
  assert.equal(await textOf(`${WS} [data-testid="stage-plan"]`), "Set rows or columns to at least 2");
  assert.equal(await app.eval(`return document.querySelector(${js(`${WS} [data-testid="split-cuts"]`)})`), null);
  // A preset brings the grid back; the done image is pending again.
  await app.click(`#split-grid-presets .segment[data-value="2x3"]`);
  assert.equal(await textOf(`${WS} [data-testid="stage-plan"]`), "2×3 · 6 tiles · 333–334 × 375 px");
  assert.equal(await app.eval(`return document.querySelector(${js(`${WS} [data-item-id]`)}).dataset.status`), "pending");
});

test("a card chosen in the grid opens in the stage, and the arrow keys step through the list", async () => {
  await writeImages(app, [{ path: join(pictures, "trip/tower.jpg"), width: 300, height: 900 }]);
  await dismissToasts();
  await app.shell("test.drop", { paths: [join(pictures, "trip/tower.jpg")], phase: "drop" });
  assert.equal(await toast("Added"), "Added 1 image");
  await app.click(`${WS} .view-header-actions .segment[data-value="grid"]`);
  await app.click(`${WS} .item-card-grid[data-name="tower.jpg"]`);
  const planOf = (text) => app.until(`return document.querySelector(${js(`${WS} [data-testid="stage-plan"]`)})?.textContent === ${js(text)}`, text);
  await planOf("2×3 · 6 tiles · 100 × 450 px");
  assert.equal(await textOf(`${WS} [data-testid="naming-preview"]`), "tower_01.jpg … tower_06.jpg");
  await app.pageKeys("\uE012"); // Arrow Left
  await planOf("2×3 · 6 tiles · 333–334 × 375 px");
  await app.pageKeys("\uE012"); // and round to the last again
  await planOf("2×3 · 6 tiles · 100 × 450 px");
});

test("the background field applies a typed colour on Enter or on leaving it; Escape drops the edit", async () => {
  await app.click(`${WS} #split-format .segment[data-value="jpeg"]`);
  const field = `${WS} #split-background`;
  const applied = () => app.eval(`return document.querySelector(${js(`${WS} .color-field .color-well`)}).value`);
  const shown = (text) => app.until(`return document.querySelector(${js(field)}).value === ${js(text)}`, `the field showing ${text}`);
  await app.click(field);
  await typeInto(field, "abc");
  assert.equal(await applied(), "#ffffff", "nothing applies while typing");
  await app.pageKeys("\uE007"); // Enter
  await shown("#AABBCC");
  assert.equal(await applied(), "#aabbcc");

  await typeInto(field, "123456");
  await app.pageKeys("\uE00C"); // Escape
  await shown("#AABBCC");
  assert.equal(await applied(), "#aabbcc");

  // Leaving the field applies a colour and drops anything else.
  await typeInto(field, "#12");
  await app.eval(`document.querySelector(${js(field)}).blur()`);
  await shown("#AABBCC");
  await app.click(field);
  await typeInto(field, " 000 ");
  await app.eval(`document.querySelector(${js(field)}).blur()`);
  await shown("#000000");
  assert.equal(await applied(), "#000000");
});
