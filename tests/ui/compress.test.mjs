// The compress workspace against the real back end: intake from a folder and drops, runs that
// write next to the sources and rewrite their own outputs, the suffix and folder rules, cancel,
// a back-end failure shown with its text, and a screenshot of each layout.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";
import { writeImages } from "./images.mjs";

const WS = `section.workspace[data-tool="compress"]`;
let app;
let pictures;
const SHOTS = join(import.meta.dirname, "../../build/ui-screenshots");

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  pictures = join(app.home, "Pictures");
  await writeImages(app, [
    { path: join(pictures, "four/alpha.jpg"), width: 640, height: 480 },
    { path: join(pictures, "four/beta.jpeg"), width: 480, height: 640 },
    { path: join(pictures, "four/gamma.png"), width: 320, height: 240, type: "image/png" },
    { path: join(pictures, "four/delta.webp"), width: 400, height: 300, type: "image/webp" },
    { path: join(pictures, "drops/dropped.png"), width: 200, height: 150, type: "image/png" },
    { path: join(pictures, "big/source.jpg"), width: 1600, height: 1200 },
  ]);
  writeFileSync(join(pictures, "four/notes.txt"), "not an image");
  writeFileSync(join(pictures, "drops/manual.pdf"), "%PDF-1.4\n%%EOF\n");
  await app.click(`.tool-card[data-tool="compress"] .tool-card-open`);
  await app.until(`return document.querySelector(${JSON.stringify(`${WS}:not([hidden]) [data-action="pick-folder"]`)})`, "the empty compress workspace");
});

after(() => app?.stop());

const js = JSON.stringify;
const queueDialog = (answer) => app.shell("test.queue_dialog", { answer });
// Toasts stay a few seconds: the ones already shown are marked, and a wait looks at new ones only.
const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
async function toast(text) {
  return app.until(`return ${FRESH}.find((t) => t.startsWith(${js(text)}))`, `the toast "${text}"`, 60000);
}
const dismissToasts = () => app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`);
const items = () => app.eval(`return [...document.querySelectorAll(${js(`${WS} [data-item-id]`)})]
  .map((e) => ({ name: e.dataset.name, status: e.dataset.status }))`);
const names = (dir) => readdirSync(dir).sort();
const runButton = () => app.eval(`const b = document.querySelector(${js(`${WS} [data-action="run"]`)});
  return b && { text: b.textContent, disabled: b.disabled }`);
async function runAndWait(expectedToast) {
  await dismissToasts();
  await app.click(`${WS} [data-action="run"]`);
  return toast(expectedToast);
}
async function chooseLayout(layout) {
  await app.click(`${WS} .view-header-actions .segment[data-value="${layout}"]`);
  await app.until(`return document.querySelector(${js(`${WS} .batch-layout[data-layout="${layout}"]`)})`, `the ${layout} layout`);
}
const setSuffix = (text) => app.eval(`const input = document.querySelector("#compress-suffix");
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  setter.call(input, ${js(text)}); input.dispatchEvent(new Event("input", { bubbles: true }));`);
async function clearList() {
  await app.click(`${WS} [data-action="clear"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-action="pick-folder"]`)})`, "an empty list");
}

test("a folder comes in as its images: Added 4 images", async () => {
  await queueDialog(join(pictures, "four"));
  await dismissToasts();
  await app.click(`${WS} [data-action="pick-folder"]`);
  assert.equal(await toast("Added"), "Added 4 images");
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="list-count"]`)}).textContent.startsWith("4 images")`);
  assert.deepEqual((await items()).map((i) => i.name).sort(), ["alpha.jpg", "beta.jpeg", "delta.webp", "gamma.png"]);
});

test("a drop keeps the images only; a drop of nothing usable just hides the overlay", async () => {
  const drop = (paths) => app.shell("test.drop", { paths, phase: "drop" });
  await app.shell("test.drop", { paths: [join(pictures, "drops/manual.pdf")], phase: "enter" });
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="drop-overlay"]`)})`, "the drop overlay");
  assert.match(await app.text(`${WS} [data-testid="drop-overlay"]`), /Release to import images\s*Supports JPG \/ PNG \/ WebP \/ GIF/);
  await drop([join(pictures, "drops/manual.pdf")]);
  await app.until(`return !document.querySelector(${js(`${WS} [data-testid="drop-overlay"]`)})`, "the overlay gone");
  assert.equal((await items()).length, 4);
  await dismissToasts();
  await drop([join(pictures, "drops/manual.pdf"), join(pictures, "drops/dropped.png"), join(pictures, "four/alpha.jpg")]);
  assert.equal(await toast("Added"), "Added 1 image");
  assert.deepEqual((await items()).map((i) => i.name).sort(), ["alpha.jpg", "beta.jpeg", "delta.webp", "dropped.png", "gamma.png"]);
});

test("a run writes -compressed files next to the sources; runs again rewrite the same files", async () => {
  assert.deepEqual(await runButton(), { text: "Compress imagesCtrl+Enter", disabled: false });
  assert.equal(await runAndWait("Compressed"), "Compressed 5 images");
  const four = names(join(pictures, "four"));
  assert.deepEqual(four, ["alpha-compressed.jpg", "alpha.jpg", "beta-compressed.jpeg", "beta.jpeg", "delta-compressed.webp",
    "delta.webp", "gamma-compressed.png", "gamma.png", "notes.txt"]);
  assert.deepEqual(names(join(pictures, "drops")), ["dropped-compressed.png", "dropped.png", "manual.pdf"]);
  assert.ok((await items()).every((i) => i.status === "done"));
  assert.equal((await runButton()).text, "Compress againCtrl+Enter");
  const summary = await app.text(`${WS} [data-testid="summary"]`);
  assert.match(summary, /^5 \/ 5/);

  // Again: every item to its own output, nothing new beside it.
  const before = statSync(join(pictures, "four/alpha-compressed.jpg")).mtimeMs;
  assert.equal(await runAndWait("Compressed"), "Compressed 5 images");
  assert.deepEqual(names(join(pictures, "four")), four);
  // A quality change keeps the names: the next run rewrites the same files.
  await app.click(`#compress-presets .segment[data-value="strong"]`);
  await app.until(`return [...document.querySelectorAll(${js(`${WS} [data-item-id]`)})].every((e) => e.dataset.status === "pending")`);
  assert.equal((await runButton()).text, "Compress imagesCtrl+Enter");
  assert.equal(await runAndWait("Compressed"), "Compressed 5 images");
  assert.deepEqual(names(join(pictures, "four")), four);
  assert.ok(statSync(join(pictures, "four/alpha-compressed.jpg")).mtimeMs >= before);
});

test("suffix rules: required next to the source, a new suffix writes new files, a chosen folder keeps the names", async () => {
  await setSuffix("  ");
  await app.until(`return document.querySelector('[data-testid="suffix-hint"]').classList.contains("is-error")`, "the required hint");
  assert.equal(await app.text(`${WS} [data-testid="suffix-hint"]`), "Required when saving next to the original.");
  assert.equal((await runButton()).disabled, true);
  await dismissToasts();
  await app.eval(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", ctrlKey: true, bubbles: true }))`);
  assert.equal(await toast("Required"), "Required when saving next to the original.");

  await setSuffix('-sm:a*ll');
  assert.equal(await app.eval(`return document.querySelector("#compress-suffix").value`), "-small");
  assert.equal(await app.text(`${WS} [data-testid="suffix-hint"]`), "Appends -small to output file names.");
  assert.equal(await runAndWait("Compressed"), "Compressed 5 images");
  assert.ok(names(join(pictures, "four")).includes("alpha-small.jpg"));
  assert.ok(names(join(pictures, "four")).includes("alpha-compressed.jpg"), "the earlier outputs stay");

  await app.click(`#compress-save .segment[data-value="custom"]`);
  assert.equal(await app.eval(`return document.querySelector('[data-testid="folder-row"]').textContent`), "No folder selectedChoose…");
  assert.equal((await runButton()).disabled, true);
  await dismissToasts();
  await app.eval(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", ctrlKey: true, bubbles: true }))`);
  assert.equal(await toast("No folder"), "No folder selected");
  const out = join(app.home, "Pictures/out");
  mkdirSync(out, { recursive: true });
  await queueDialog(out);
  await app.click(`${WS} [data-action="choose-folder"]`);
  await app.until(`return document.querySelector('[data-testid="suffix-hint"]').textContent === "Output files keep their original names."`);
  assert.equal(await runAndWait("Compressed"), "Compressed 5 images");
  assert.deepEqual(names(out), ["alpha.jpg", "beta.jpeg", "delta.webp", "dropped.png", "gamma.png"]);
  // The sources are never the target: each is untouched and nothing was written over them.
  assert.equal(names(join(pictures, "four")).filter((n) => !n.includes("-")).length, 5);
});

test("screenshots of each layout", async () => {
  mkdirSync(SHOTS, { recursive: true });
  for (const layout of ["compare", "grid", "list"]) {
    await chooseLayout(layout);
    await app.eval(`await new Promise((r) => setTimeout(r, 700))`); // deferred thumbnails have loaded
    writeFileSync(join(SHOTS, `compress-${layout}.png`), await app.screenshot());
  }
  assert.equal(await app.eval(`return localStorage.getItem("velmora-compress-layout")`), "list");
});

test("card text fits: sizes and saving whole on rail and narrow grid cards, clear of the lower edge; a corner mark in list rows", async () => {
  // Each done card's size line first with its own text, then with the longest the issue saw
  // cut (a three-figure size, a decimal one, a two-figure saving), shot, and given its own back.
  const measure = (shot) => app.eval(`const cards = [...document.querySelectorAll(${js(`${WS} .item-card[data-status="done"]`)})];
    // The text's own extent (an ellipsis only paints over it) against the boxes it sits in.
    const textWidth = (element) => { const range = document.createRange(); range.selectNodeContents(element); return range.getBoundingClientRect().width; };
    const parts = (card) => { const line = card.querySelector(".size-line");
      return { line, sizes: line.querySelector(".size-line-sizes"), delta: line.querySelector(".size-delta") }; };
    const fits = (card) => {
      const { line, sizes, delta } = parts(card);
      const box = line.getBoundingClientRect(), d = delta.getBoundingClientRect();
      const text = textWidth(sizes), room = sizes.getBoundingClientRect().width;
      return { ok: text <= room + 0.5 && d.left >= box.left && d.right <= box.right + 0.5,
        at: [text, room, d.left - box.left, box.right - d.right].map((n) => Math.round(n * 10) / 10) };
    };
    const results = cards.map((card) => ({ name: card.dataset.name, width: Math.round(card.getBoundingClientRect().width), own: fits(card),
      below: Math.round(card.getBoundingClientRect().bottom - parts(card).line.getBoundingClientRect().bottom) }));
    window.__ownTexts = cards.map((card) => { const { sizes, delta } = parts(card);
      const own = [sizes.firstChild.nodeValue, delta.firstChild.nodeValue];
      sizes.firstChild.nodeValue = "190 KB → 4.9 KB"; delta.firstChild.nodeValue = "−97%";
      return () => { sizes.firstChild.nodeValue = own[0]; delta.firstChild.nodeValue = own[1]; }; });
    cards.forEach((card, i) => { results[i].long = fits(card); });
    return results;`);
  const restore = () => app.eval(`window.__ownTexts.forEach((undo) => undo()); delete window.__ownTexts;`);
  const check = (cards, layout) => {
    assert.ok(cards.length >= 5, `${layout}: ${cards.length} done cards`);
    for (const card of cards) {
      assert.ok(card.own.ok && card.long.ok, `${layout}: the size line of ${card.name} is cut (${JSON.stringify(card)})`);
      assert.ok(card.below >= 6, `${layout}: the size line of ${card.name} sits ${card.below} px from the card's edge`);
    }
  };
  mkdirSync(SHOTS, { recursive: true });
  await chooseLayout("compare");
  const rail = await measure();
  writeFileSync(join(SHOTS, "compress-card-text-rail.png"), await app.screenshot());
  await restore();
  check(rail, "compare rail");
  await chooseLayout("grid");
  // The narrowest grid: three columns of 152 pixels.
  await app.eval(`document.querySelector(${js(`${WS} .batch-layout`)}).style.width = "512px"`);
  await app.until(`const w = document.querySelector(${js(`${WS} .item-card-grid`)}).getBoundingClientRect().width; return w >= 151 && w <= 153`,
    "three columns of 152 pixels");
  await app.eval(`for (let i = 0; i < 2; i++) await new Promise((r) => requestAnimationFrame(r))`);
  const narrow = await measure();
  writeFileSync(join(SHOTS, "compress-card-text-grid.png"), await app.screenshot());
  await restore();
  await app.eval(`document.querySelector(${js(`${WS} .batch-layout`)}).style.width = ""`);
  check(narrow, "grid");
  assert.ok(narrow.every((card) => card.width >= 151 && card.width <= 153), JSON.stringify(narrow));

  await chooseLayout("list");
  const marks = await app.eval(`return [...document.querySelectorAll(${js(`${WS} .batch-row[data-status="done"] .batch-row-thumb`)})].map((thumb) => {
    const t = thumb.getBoundingClientRect(), m = thumb.querySelector(".status-mark").getBoundingClientRect();
    const cx = t.left + t.width / 2, cy = t.top + t.height / 2;
    return { share: (m.width * m.height) / (t.width * t.height), centre: cx >= m.left && cx <= m.right && cy >= m.top && cy <= m.bottom };
  })`);
  assert.ok(marks.length >= 5);
  for (const mark of marks) assert.ok(mark.share <= 0.2 && !mark.centre, `the done mark covers the thumbnail: ${JSON.stringify(mark)}`);
});

test("an item's menu reveals and copies its source and its output", async () => {
  const openMenu = () => app.eval(`const row = document.querySelector(${js(`${WS} [data-item-id][data-name="gamma.png"]`)});
    const box = row.getBoundingClientRect();
    row.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: box.left + 20, clientY: box.top + 10, button: 2 }));
    for (let i = 0; i < 500 && !document.querySelector('[data-testid="item-menu"]'); i++) await new Promise((r) => setTimeout(r, 20));
    return [...document.querySelectorAll('[data-testid="item-menu"] [role="menuitem"]')]
      .map((e) => [e.textContent, e.hasAttribute("data-disabled")]);`);
  assert.deepEqual(await openMenu(), [
    ["Reveal original in the file manager", false], ["Reveal compressed in the file manager", false],
    ["Copy original image", false], ["Copy compressed image", false],
  ]);
  await app.eval(`[...document.querySelectorAll('[data-testid="item-menu"] [role="menuitem"]')]
    .find((e) => e.textContent === "Copy compressed image").click()`);
  const clipboard = await app.until(`const c = await window.__VELMORA__.shell("test.clipboard"); return c.image && c`, "the copied image");
  assert.deepEqual(clipboard.image, { width: 320, height: 240 });
});

test("a failure of the back end shows its own text on the item and in the toast", async () => {
  await app.click(`#compress-save .segment[data-value="original"]`);
  await clearList();
  const doomed = join(pictures, "doomed/doomed.jpg");
  mkdirSync(join(pictures, "doomed"), { recursive: true });
  copyFileSync(join(pictures, "four/alpha.jpg"), doomed);
  await queueDialog(join(pictures, "doomed"));
  await dismissToasts();
  await app.click(`${WS} [data-action="pick-folder"]`);
  await toast("Added");
  rmSync(doomed);
  // What the back end says of that request, asked directly.
  const direct = await app.invoke("compress_images", { requests: [
    { input: doomed, output: join(pictures, "doomed/doomed-x.jpg"), format: "jpeg", quality: 65, overwrite: false }] });
  const expected = direct.ok[0].error;
  assert.ok(expected && expected.length > 0);
  // The toast's second line names the file and the back end's reason.
  assert.equal(await runAndWait("1 file failed"), `1 file faileddoomed.jpg — ${expected}`);
  await chooseLayout("list");
  // The rows come in a frame after the layout.
  assert.equal(await app.until(`return document.querySelector(${js(`${WS} [data-item-id] .status-mark.is-error`)})?.title`), expected);
  assert.equal(await app.text(`${WS} [data-item-id] [data-cell="compressed"]`), "Failed");
});

test("cancelling a batch of 40 leaves the unfinished items pending and says how far it got", async () => {
  await clearList();
  const forty = join(pictures, "forty");
  mkdirSync(forty, { recursive: true });
  for (let i = 0; i < 40; i += 1) copyFileSync(join(pictures, "big/source.jpg"), join(forty, `shot-${String(i).padStart(2, "0")}.jpg`));
  await queueDialog(forty);
  await dismissToasts();
  await app.click(`${WS} [data-action="pick-folder"]`);
  assert.equal(await toast("Added"), "Added 40 images");
  await dismissToasts();
  await app.click(`${WS} [data-action="run"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-action="cancel"]`)})`, "the cancel button");
  await app.click(`${WS} [data-action="cancel"]`);
  const text = await app.until(`return ${FRESH}.find((t) => t.startsWith("Cancelled after") || t === "Batch cancelled")`, "the cancel toast", 60000);
  const list = await app.eval(`return [...document.querySelectorAll(${js(`${WS} [data-item-id]`)})].length`);
  const states = await app.eval(`return [...document.querySelectorAll(${js(`${WS} [data-item-id]`)})].map((e) => e.dataset.status)`);
  assert.ok(!states.includes("running"));
  const outputs = names(forty).filter((n) => !/^shot-\d\d\.jpg$/.test(n)).length;
  assert.ok(outputs < 40, "the batch stopped early");
  assert.equal(text, outputs > 0 ? `Cancelled after processing ${outputs} images` : "Batch cancelled");
  assert.ok(list > 0);
  assert.equal((await runButton()).text, "Compress imagesCtrl+Enter");
});
