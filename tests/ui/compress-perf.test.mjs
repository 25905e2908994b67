// A folder of 2,000 images in the compress workspace: adding it and switching layouts draws only
// what is in view, scrolling the grid asks for each thumbnail once, and one progress report
// redraws its own card only. The time all this takes is measured by bench/ui_compress_bench.mjs.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";
import { writeImages } from "./images.mjs";

export const COUNT = 2000;
const WS = `section.workspace[data-tool="compress"]`;
const js = JSON.stringify;
let app;
let many;

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  many = join(app.home, "Pictures/many");
  await writeImages(app, [
    { path: join(many, "img-0000.jpg"), width: 160, height: 120 },
    { path: join(app.home, "Pictures/slow/slow.png"), width: 3200, height: 2400, type: "image/png" },
  ]);
  mkdirSync(many, { recursive: true });
  for (let i = 1; i < COUNT; i += 1) copyFileSync(join(many, "img-0000.jpg"), join(many, `img-${String(i).padStart(4, "0")}.jpg`));
  await app.click(`.tool-card[data-tool="compress"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${WS}:not([hidden]) [data-action="pick-folder"]`)})`);
});

after(() => app?.stop());

const frames = (n = 2) => app.eval(`for (let i = 0; i < ${n}; i++) await new Promise((r) => requestAnimationFrame(r))`);
async function chooseLayout(layout) {
  await app.eval(`document.querySelector(${js(`${WS} .view-header-actions .segment[data-value="${layout}"]`)}).click()`);
  await app.until(`return document.querySelector(${js(`${WS} .batch-layout[data-layout="${layout}"]`)})`, `the ${layout} layout`);
  await frames();
}

test("adding 2,000 images and switching layouts draws only the cards in view, each a few times", async () => {
  // What is drawn is counted here; how long it takes is bench/ui_compress_bench.mjs's to report.
  await app.shell("test.queue_dialog", { answer: many });
  // One script drives the whole run: the driver's own calls would hold up the page between steps.
  const drawn = await app.eval(`const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
    const drawn = {};
    const shown = {};
    window.__velmoraRenderProbe = (id) => { drawn[id] = (drawn[id] ?? 0) + 1; };
    document.querySelector(${js(`${WS} [data-action="pick-folder"]`)}).click();
    for (let i = 0; i < 600 && !document.querySelector(${js(`${WS} [data-testid="list-count"]`)}).textContent.startsWith("${COUNT.toLocaleString("en-US")} images"); i++)
      await sleep(50);
    await sleep(1500);
    for (const layout of ["grid", "list", "compare", "grid"]) {
      document.querySelector(${js(`${WS} .view-header-actions .segment[data-value="`)} + layout + '"]').click();
      await sleep(1500);
      shown[layout] = Math.max(shown[layout] ?? 0, document.querySelectorAll(${js(`${WS} [data-item-id]`)}).length);
    }
    window.__velmoraRenderProbe = undefined;
    return { counts: Object.values(drawn), shown };`);
  assert.ok(await app.eval(`return document.querySelector(${js(`${WS} .batch-layout[data-layout="grid"]`)}) !== null`));
  const most = Math.max(...drawn.counts);
  const inView = Object.values(drawn.shown).reduce((sum, n) => sum + n, 0);
  console.log(`# ${drawn.counts.length} of ${COUNT} items drawn, at most ${most} times each; in view per layout ${JSON.stringify(drawn.shown)}`);
  // Each layout draws about what it shows (plus its overscan), never the whole list. A card is
  // drawn when its layout comes in and once more when its thumbnail stops waiting: at most
  // twice for each of the five layouts shown (the first and four switches).
  assert.ok(drawn.counts.length <= inView + 100, `${drawn.counts.length} items drawn for ${inView} in view`);
  assert.ok(most <= 2 * 5, `an item was drawn ${most} times`);
});

test("scrolling the grid down and back asks for each thumbnail once", async () => {
  await app.eval(`window.__asked = {}; window.__velmoraThumbnailProbe = (p) => { window.__asked[p] = (window.__asked[p] ?? 0) + 1; }`);
  // Down through about 500 images (within the cache of 600) and back up, a screen at a time.
  const result = await app.eval(`const grid = document.querySelector(${js(`${WS} [data-testid="grid-scroll"]`)});
    const rowHeight = grid.querySelector(".batch-grid-row").offsetHeight + 12;
    const columns = getComputedStyle(grid.querySelector(".batch-grid-row")).gridTemplateColumns.split(" ").length;
    const bottom = Math.ceil(500 / columns) * rowHeight;
    const pause = () => new Promise((r) => setTimeout(r, 40));
    for (let y = 0; y <= bottom; y += grid.clientHeight / 2) { grid.scrollTop = y; await pause(); }
    for (let y = bottom; y >= 0; y -= grid.clientHeight / 2) { grid.scrollTop = y; await pause(); }
    grid.scrollTop = 0; await pause(); await pause();
    window.__velmoraThumbnailProbe = undefined;
    return { counts: Object.values(window.__asked), columns };`);
  assert.ok(result.counts.length >= 300, `asked for ${result.counts.length} thumbnails`);
  assert.deepEqual(result.counts.filter((n) => n !== 1), []);
});

test("a progress report redraws only its own card", async () => {
  // A run over the whole folder, then one slow file: the second press runs that file alone.
  await app.eval(`document.querySelector(${js(`${WS} [data-action="run"]`)}).click()`);
  await app.until(`return [...document.querySelectorAll("[data-sonner-toast]")].some((t) => t.textContent === "Compressed ${COUNT.toLocaleString("en-US")} images")`,
    "the first run", 600000);
  const slow = join(app.home, "Pictures/slow/slow.png");
  await app.shell("test.drop", { paths: [slow], phase: "drop" });
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="list-count"]`)}).textContent.startsWith("${(COUNT + 1).toLocaleString("en-US")} images")`);
  await chooseLayout("list");
  await app.eval(`const s = document.querySelector(${js(`${WS} [data-testid="list-scroll"]`)}); s.scrollTop = s.scrollHeight;`);
  await frames(3);
  await app.eval(`document.querySelector(${js(`${WS} [data-action="run"]`)}).click()`);
  await app.until(`return document.querySelector(${js(`${WS} [data-item-id][data-name="slow.png"][data-status="running"]`)})`);
  await frames(3);
  const drawn = await app.eval(`const drawn = {};
    window.__velmoraRenderProbe = (id) => { drawn[id] = (drawn[id] ?? 0) + 1; };
    const id = document.querySelector(${js(`${WS} [data-item-id][data-name="slow.png"]`)}).dataset.itemId;
    await window.__VELMORA__.shell("event.emit", { event: "velmora://compress-progress", payload: {
      index: 0, input: ${js(slow)}, error: null, cancelled: false,
      outcome: { output: ${js(join(app.home, "Pictures/slow/slow-compressed.png"))}, bytesOut: 1234, elapsedMs: 5 } } });
    for (let i = 0; i < 200 && !document.querySelector('[data-item-id="' + id + '"][data-status="done"]'); i++)
      await new Promise((r) => setTimeout(r, 10));
    for (let i = 0; i < 2; i++) await new Promise((r) => requestAnimationFrame(r));
    window.__velmoraRenderProbe = undefined;
    return { id, drawn, visible: document.querySelectorAll(${js(`${WS} [data-item-id]`)}).length };`);
  assert.ok(drawn.visible > 5, "other rows are on screen");
  assert.deepEqual(Object.keys(drawn.drawn), [drawn.id]);
  // The back end's own report of that file comes later and is ignored: the first report stands.
  await app.until(`return !document.querySelector(${js(`${WS} [data-action="cancel"]`)})`, "the end of the run", 300000);
  assert.equal(await app.eval(`return document.querySelector(${js(`${WS} [data-item-id][data-name="slow.png"] [data-cell="compressed"]`)}).textContent`), "1.2 KB");
});
