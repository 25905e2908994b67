// The compress workspace with a folder of 2,000 images: how long adding the folder and each
// layout switch take to draw, the page's longest task meanwhile, and a run over the whole list
// timed against the same batch sent straight to the back end through velmora-invoke (the ratio
// is what the page adds to the work itself).
//
// usage: node bench/ui_compress_bench.mjs [images]      (build first; VELMORA_APP picks another binary)
import { spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "../tests/ui/harness.mjs";
import { writeImages } from "../tests/ui/images.mjs";
import { watchLongTasks } from "./longtasks.mjs";

const COUNT = Number(process.argv[2] ?? 2000);
const INVOKE = join(import.meta.dirname, "../build/bin/velmora-invoke");
const WS = `section.workspace[data-tool="compress"]`;
const js = JSON.stringify;

const app = await startApp();
try {
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  const many = join(app.home, "Pictures/many");
  await writeImages(app, [{ path: join(many, "img-0000.jpg"), width: 640, height: 480 }]);
  for (let i = 1; i < COUNT; i += 1) copyFileSync(join(many, "img-0000.jpg"), join(many, `img-${String(i).padStart(4, "0")}.jpg`));
  await app.click(`.tool-card[data-tool="compress"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${WS}:not([hidden]) [data-action="pick-folder"]`)})`);

  // The first screenful ever shown in each layout pays once for the code and styles of the
  // workspace, whatever the list's length: a screenful first, then the measured run, whose cost
  // should not grow with the list (the page's longest task was held under 100 ms on a quiet machine).
  const screenful = join(app.home, "Pictures/screenful");
  mkdirSync(screenful, { recursive: true });
  for (let i = 0; i < 60; i += 1) copyFileSync(join(many, "img-0000.jpg"), join(screenful, `first-${i}.jpg`));
  await app.shell("test.queue_dialog", { answer: screenful });
  await app.eval(`document.querySelector(${js(`${WS} [data-action="pick-folder"]`)}).click()`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="list-count"]`)}).textContent.startsWith("60 images")`);
  for (const layout of ["grid", "list", "compare"]) {
    await app.eval(`document.querySelector(${js(`${WS} .view-header-actions .segment[data-value="${layout}"]`)}).click();
      await new Promise((r) => setTimeout(r, 1200));`);
  }
  await app.eval(`document.querySelector(${js(`${WS} [data-action="clear"]`)}).click()`);
  await app.until(`return document.querySelector(${js(`${WS} [data-action="pick-folder"]`)})`);

  const watch = await watchLongTasks(app);
  await app.shell("test.queue_dialog", { answer: many });
  const times = await app.eval(`const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
    const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const out = {};
    let t = performance.now();
    document.querySelector(${js(`${WS} [data-action="pick-folder"]`)}).click();
    while (!document.querySelector(${js(`${WS} [data-testid="list-count"]`)}).textContent.startsWith("${COUNT.toLocaleString("en-US")} images")) await sleep(5);
    await frame();
    out.add = performance.now() - t;
    await sleep(1500);
    for (const layout of ["grid", "list", "compare", "grid", "list", "compare"]) {
      t = performance.now();
      document.querySelector(${js(`${WS} .view-header-actions .segment[data-value="`)} + layout + '"]').click();
      while (!document.querySelector(${js(`${WS} .batch-layout[data-layout="`)} + layout + '"]')) await sleep(2);
      await frame();
      (out[layout] ??= []).push(performance.now() - t);
      await sleep(1200);
    }
    return out;`);
  const idle = await watch.stop();

  const run = await watchLongTasks(app);
  await app.eval(`window.__runStart = performance.now();
    document.querySelector(${js(`${WS} [data-action="run"]`)}).click();`);
  // Polled: one script waiting for the whole run would outlast the driver's time-out.
  const runMs = await app.until(`return [...document.querySelectorAll("[data-sonner-toast]")]
    .some((e) => e.textContent === "Compressed ${COUNT.toLocaleString("en-US")} images") && performance.now() - window.__runStart`, "the run", 900000);
  const during = await run.stop();

  // The same batch straight to the back end, into a second folder so both write fresh files.
  const direct = join(app.home, "Pictures/direct");
  mkdirSync(direct, { recursive: true });
  const requests = Array.from({ length: COUNT }, (_, i) => {
    const name = `img-${String(i).padStart(4, "0")}`;
    return { input: join(many, `${name}.jpg`), output: join(direct, `${name}.jpg`), format: "jpeg", quality: 80, overwrite: false };
  });
  const t0 = performance.now();
  // One session line: the batch is larger than a single command-line argument may be.
  const line = JSON.stringify({ id: 1, cmd: "compress_images", args: { requests } });
  const answer = spawnSync(INVOKE, ["--session"], { input: `${line}\n`, maxBuffer: 1 << 28 });
  const directMs = performance.now() - t0;
  if (answer.status !== 0 || !answer.stdout.includes('"ok"')) throw new Error(`velmora-invoke failed: ${answer.error ?? answer.stderr}`);
  rmSync(direct, { recursive: true, force: true });

  const f = (ms) => `${Math.round(ms)} ms`;
  const list = (xs) => xs.map(f).join(", ");
  console.log(`compress workspace, ${COUNT} images of 640 x 480`);
  console.log(`  add the folder, to drawn:     ${f(times.add)}`);
  for (const layout of ["grid", "list", "compare"]) console.log(`  switch to ${layout.padEnd(8)} to drawn: ${list(times[layout])}`);
  const tasks = idle.tasks.map((task) => f(task.ms)).join(", ") || "none over 50 ms";
  console.log(`  longest task, add and switches: ${f(idle.longest)}   (tasks over 50 ms: ${tasks}; graphics waits: ${idle.stalls.length})`);
  console.log(`  run of the whole list:        ${f(runMs)}   longest task during it: ${f(during.longest)}`);
  console.log(`  same batch, velmora-invoke:   ${f(directMs)}   ratio page / back end alone: ${(runMs / directMs).toFixed(2)}`);
} finally {
  await app.stop();
}
