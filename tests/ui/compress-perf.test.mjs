// A folder of 2,000 images in the compress workspace: adding it and switching layouts never
// blocks the page for 100 ms, scrolling the grid asks for each thumbnail once, and one progress
// report redraws its own card only.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";
import { writeImages } from "./images.mjs";
import { watchLongTasks } from "./longtasks.mjs";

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

test("adding 2,000 images and switching layouts keeps every task under 100 ms", async () => {
  // The first screenful ever shown in each layout pays once for the code and styles of the
  // workspace, whatever the list's length (about 100 ms here under software rendering): a
  // screenful first, then the measured run, whose cost must not grow with the list.
  const screenful = join(app.home, "Pictures/screenful");
  mkdirSync(screenful, { recursive: true });
  for (let i = 0; i < 60; i += 1) copyFileSync(join(many, "img-0000.jpg"), join(screenful, `first-${i}.jpg`));
  await app.shell("test.queue_dialog", { answer: screenful });
  await app.eval(`document.querySelector(${js(`${WS} [data-action="pick-folder"]`)}).click()`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="list-count"]`)}).textContent.startsWith("60 images")`);
  for (const layout of ["grid", "list", "compare"]) {
    await chooseLayout(layout);
    await app.eval(`await new Promise((r) => setTimeout(r, 800))`); // its thumbnails come in
  }
  await app.eval(`document.querySelector(${js(`${WS} [data-action="clear"]`)}).click()`);
  await app.until(`return document.querySelector(${js(`${WS} [data-action="pick-folder"]`)})`);

  const watch = await watchLongTasks(app);
  await app.shell("test.queue_dialog", { answer: many });
  // One script drives the whole run: the driver's own calls would hold up the page between steps.
  await app.eval(`const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
    const marks = window.__marks = [];
    const mark = (what) => marks.push([what, performance.timeOrigin + performance.now()]);
    mark("add");
    document.querySelector(${js(`${WS} [data-action="pick-folder"]`)}).click();
    for (let i = 0; i < 600 && !document.querySelector(${js(`${WS} [data-testid="list-count"]`)}).textContent.startsWith("${COUNT} images"); i++)
      await sleep(50);
    await sleep(1500);
    for (const layout of ["grid", "list", "compare", "grid"]) {
      mark(layout);
      document.querySelector(${js(`${WS} .view-header-actions .segment[data-value="`)} + layout + '"]').click();
      await sleep(1500);
    }`);
  const { longest, tasks, stalls } = await watch.stop();
  const marks = await app.eval(`return window.__marks`);
  const during = (task) => {
    const mark = marks.filter(([, at]) => at <= task.start).pop();
    return mark ? `${task.ms} ms ${Math.round(task.start - mark[1])} ms into ${mark[0]}` : `${task.ms} ms`;
  };
  assert.ok(await app.eval(`return document.querySelector(${js(`${WS} .batch-layout[data-layout="grid"]`)}) !== null`));
  console.log(`# longest task ${longest} ms (${tasks.map(during).join("; ") || "none over 50 ms"})`);
  if (stalls.length > 0) console.log(`# waits of the test machine's graphics (not the page's work): ${stalls.map((s) => s.ms).join(", ")} ms`);
  assert.ok(longest < 100, `the longest task took ${longest} ms (${tasks.map(during).join("; ")})`);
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
  await app.until(`return [...document.querySelectorAll("[data-sonner-toast]")].some((t) => t.textContent === "Compressed ${COUNT} images")`,
    "the first run", 240000);
  const slow = join(app.home, "Pictures/slow/slow.png");
  await app.shell("test.drop", { paths: [slow], phase: "drop" });
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="list-count"]`)}).textContent.startsWith("${COUNT + 1} images")`);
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
  await app.until(`return !document.querySelector(${js(`${WS} [data-action="cancel"]`)})`, "the end of the run", 60000);
  assert.equal(await app.eval(`return document.querySelector(${js(`${WS} [data-item-id][data-name="slow.png"] [data-cell="compressed"]`)}).textContent`), "1.2 KB");
});
