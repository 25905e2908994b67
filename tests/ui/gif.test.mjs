// The GIF editor against the real back end: a written 6-frame GIF is opened, played by the
// page's own frame player, turned, sped up, undone and redone, exported next to its source and
// exported again over the same file.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";
import { writeGif } from "../../ui/tests/gifWriter.mjs";

const WS = `section.workspace[data-tool="gif-editor"]`;
const js = JSON.stringify;
let app;
let folder;

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  folder = join(app.home, "Pictures/anim");
  mkdirSync(folder, { recursive: true });
  const frames = Array.from({ length: 6 }, (_, i) => ({ width: 40, height: 20, delay: 10, indices: new Array(800).fill(i % 4) }));
  writeFileSync(join(folder, "wave.gif"), writeGif({ width: 40, height: 20, loop: 0, frames }));
  await app.click(`.tool-card[data-tool="gif-editor"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${WS}:not([hidden]) [data-action="pick-files"]`)})`, "the empty GIF editor");
});

after(() => app?.stop());

const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
const toast = (text) => app.until(`return ${FRESH}.find((t) => t.startsWith(${js(text)}))`, `the toast "${text}"`, 90000);
const dismissToasts = () => app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`);
const text = (testId) => app.eval(`return document.querySelector(${js(`${WS} [data-testid="${testId}"]`)})?.textContent ?? null`);
const chips = () => app.eval(`return [...document.querySelectorAll(${js(`${WS} .gif-chip-label`)})].map((c) => c.textContent)`);
const header = (bytes) => [bytes[6] | (bytes[7] << 8), bytes[8] | (bytes[9] << 8)];

test("opens, edits live, undoes, exports and exports again over the same file", async () => {
  await app.shell("test.queue_dialog", { answer: join(folder, "wave.gif") });
  await app.click(`${WS} [data-action="pick-files"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="gif-canvas"]`)})`, "the frame player's canvas");
  assert.equal(await text("gif-name"), "· wave.gif");
  assert.equal(await text("gif-size"), "40 × 20");
  assert.match(await text("gif-selected-summary"), /^#1–#6 \(6 frames · 0\.6s\)$/);

  await app.pageKeys("r");
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="gif-size"]`)}).textContent.endsWith("20 × 40")`, "the turned size");
  await app.click(`${WS} [data-tool-id="speed"]`);
  await app.click(`${WS} [data-speed="2"]`);
  assert.deepEqual(await chips(), ["Rotate 90°", "2×"]);
  assert.match(await text("gif-selected-summary"), /\(6 frames · 0\.3s\)$/);
  await app.click(`${WS} [data-action="undo"]`);
  assert.deepEqual(await chips(), ["Rotate 90°"]);
  await app.click(`${WS} [data-action="redo"]`);
  assert.deepEqual(await chips(), ["Rotate 90°", "2×"]);

  await dismissToasts();
  await app.click(`${WS} [data-action="run"]`);
  assert.match(await toast("GIF exported"), /wave-edited\.gif · /);
  const out = join(folder, "wave-edited.gif");
  assert.deepEqual(header(readFileSync(out)), [20, 40]);
  const probe = await app.invoke("gif_probe", { path: out });
  assert.equal(probe.ok.frameCount, 6);
  assert.deepEqual(probe.ok.frameDelaysCs, [5, 5, 5, 5, 5, 5]);

  // Again without changes: the same file is written over (a fresh export would take a free name).
  await dismissToasts();
  await app.click(`${WS} [data-action="run"]`);
  await toast("GIF exported");
  assert.deepEqual(readdirSync(folder).sort(), ["wave-edited.gif", "wave.gif"]);
});
