// The rename workspace against the real back end: a folder renamed by a counter rule and undone,
// with every file's content checked on disk after each step; a taken name blocks the run; dropped
// folders and SVG files come into the list.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";

const WS = `section.workspace[data-tool="rename"]`;
const js = JSON.stringify;
let app;
let shoot;

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  shoot = join(app.home, "Pictures", "shoot");
  mkdirSync(shoot, { recursive: true });
  for (const name of ["a.png", "b.png", "c.png"]) writeFileSync(join(shoot, name), `content of ${name}`);
  writeFileSync(join(shoot, "notes.txt"), "not an image");
  await app.click(`.tool-card[data-tool="rename"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${WS}:not([hidden]) [data-action="pick-folder"]`)})`, "the empty rename workspace");
});

after(() => app?.stop());

const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
const toast = (text) => app.until(`return ${FRESH}.find((t) => t.startsWith(${js(text)}))`, `the toast "${text}"`, 60000);
const dismissToasts = () => app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`);
const rows = () => app.eval(`return [...document.querySelectorAll(${js(`${WS} [data-testid="rename-row"]`)})]
  .map((r) => [r.querySelector('[data-testid="old-name"]').textContent, r.querySelector('[data-testid="new-name"]').textContent, r.dataset.status])
  .sort()`);
// Every file of the folder with its content: nothing lost, nothing duplicated.
const onDisk = () => Object.fromEntries(readdirSync(shoot).sort().map((n) => [n, readFileSync(join(shoot, n), "utf8")]));
const runButton = () => app.eval(`const b = document.querySelector(${js(`${WS} [data-action="run"]`)}); return { text: b.textContent, disabled: b.disabled }`);

test("a folder renamed by a counter rule, then undone", async () => {
  await app.shell("test.queue_dialog", { answer: shoot });
  await dismissToasts();
  await app.click(`${WS} [data-action="pick-folder"]`);
  assert.equal(await toast("Added"), "Added 3 images");
  await app.click(`${WS} [data-add-rule="numbering"]`);
  await app.until(`return document.querySelectorAll(${js(`${WS} [data-status="ready"]`)}).length === 3`, "three ready rows");
  assert.deepEqual(await rows(), [["a.png", "a_01.png", "ready"], ["b.png", "b_02.png", "ready"], ["c.png", "c_03.png", "ready"]]);
  assert.match((await runButton()).text, /^Rename 3 images/);

  await dismissToasts();
  await app.click(`${WS} [data-action="run"]`);
  assert.equal(await toast("Renamed"), "Renamed 3 images");
  assert.deepEqual(onDisk(), {
    "a_01.png": "content of a.png", "b_02.png": "content of b.png", "c_03.png": "content of c.png", "notes.txt": "not an image",
  });
  // The list follows the files: their new names are now the old ones.
  await app.until(`return document.querySelector(${js(`${WS} [data-action="undo"]`)})?.textContent === "Undo (1)"`, "the undo button");
  await app.until(`return [...document.querySelectorAll('${WS} [data-testid="old-name"]')].some((e) => e.textContent === "a_01.png")`, "renamed rows");

  await dismissToasts();
  await app.click(`${WS} [data-action="undo"]`);
  assert.equal(await toast("Restored"), "Restored 3 filenames");
  assert.deepEqual(onDisk(), {
    "a.png": "content of a.png", "b.png": "content of b.png", "c.png": "content of c.png", "notes.txt": "not an image",
  });
  await app.until(`return !document.querySelector(${js(`${WS} [data-action="undo"]`)})`, "no undo left");
  assert.deepEqual((await rows()).map((r) => r[0]), ["a.png", "b.png", "c.png"]);
});

test("under Block, a name taken on disk is a conflict and the run stays disabled", async () => {
  // A folder holds the name: it is no image to list, yet the name is taken.
  mkdirSync(join(shoot, "a_01.png"));
  // The names on disk are read again when the list's folders change: the folder comes in anew.
  await app.click(`${WS} [data-action="clear"]`);
  await app.shell("test.queue_dialog", { answer: shoot });
  await app.click(`${WS} [data-action="pick-folder"]`);
  await app.click(`${WS} .segmented [data-value="abort"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-status="conflict"]`)})`, "a conflict row");
  assert.equal((await runButton()).disabled, true);
  assert.deepEqual(readdirSync(shoot).sort(), ["a.png", "a_01.png", "b.png", "c.png", "notes.txt"]);
});

test("a dropped folder and a dropped SVG file both come into the list", async () => {
  const drops = join(app.home, "Pictures", "drops");
  mkdirSync(join(drops, "inner"), { recursive: true });
  writeFileSync(join(drops, "d.png"), "content of d.png");
  writeFileSync(join(drops, "inner", "e.jpg"), "content of e.jpg");
  const svg = join(app.home, "Pictures", "logo.svg");
  writeFileSync(svg, `<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><rect width="40" height="30"/></svg>`);
  const text = join(app.home, "Pictures", "readme.txt");
  writeFileSync(text, "not an image");
  await app.click(`${WS} [data-action="clear"]`);
  await dismissToasts();
  await app.shell("test.drop", { paths: [drops, svg, text], phase: "drop" });
  assert.equal(await toast("Added"), "Added 2 images");
  assert.deepEqual((await rows()).map((r) => r[0]), ["d.png", "logo.svg"]);
});
