// What the lists say they hold and will run, with a broken JPEG (named JPEG, decodes to nothing)
// among good ones: compress's summary and result column count only what ran, outline's and face
// mosaic's Export buttons count only what a press sends, and a face-mosaic card being searched
// says so while its footer counts only the images that are ready.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";
import { brokenJpeg, writeImages } from "./images.mjs";

const js = JSON.stringify;
let app;
let folder;

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  folder = join(app.home, "Pictures", "mixed");
  await writeImages(app, [
    { path: join(folder, "one.jpg"), width: 90, height: 60 },
    { path: join(folder, "two.jpg"), width: 60, height: 90 },
  ]);
  writeFileSync(join(folder, "broken.jpg"), brokenJpeg());
});
after(() => app?.stop());

const PATHS = () => ["one.jpg", "broken.jpg", "two.jpg"].map((name) => join(folder, name));

async function openWith(id) {
  const ws = `section.workspace[data-tool="${id}"]`;
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="${id}"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${ws}:not([hidden])`)})`, `the ${id} workspace`);
  await app.eval(`document.querySelectorAll(".model-prompt .modal-actions .button").forEach((b) => b.textContent === "Later" && b.click())`);
  await app.shell("test.drop", { paths: PATHS(), phase: "drop" });
  await app.until(`return document.querySelectorAll(${js(`${ws} [data-item-id]`)}).length === 3`, "three items");
  return ws;
}

// The run button's words, without its shortcut.
const runLabel = (ws) =>
  app.until(`const b = document.querySelector(${js(`${ws} [data-action="run"]`)})?.cloneNode(true);
    b?.querySelectorAll("kbd").forEach((k) => k.remove()); return b?.textContent`, "the export button");

// A list row's cell: its text and whether its box lies inside the row.
const cell = (ws, name, id) =>
  app.eval(`const row = document.querySelector(${js(`${ws} .batch-row[data-name="${name}"]`)});
    const c = row?.querySelector(${js(`[data-cell="${id}"]`)});
    if (!c) return null;
    const r = row.getBoundingClientRect(), b = c.getBoundingClientRect();
    return { text: c.textContent, inside: b.width > 0 && b.left >= r.left && b.right <= r.right && b.top >= r.top && b.bottom <= r.bottom };`);

test("compress: the unreadable file reads a dash in the result column and the summary counts what ran", async () => {
  const ws = await openWith("compress");
  await app.click(`${ws} [data-action="run"]`);
  await app.until(`return document.querySelectorAll(${js(`${ws} [data-status="done"]`)}).length === 2`, "two compressed", 60000);
  await app.click(`${ws} .view-header-actions .segment[data-value="list"]`);
  await app.until(`return document.querySelector(${js(`${ws} .batch-layout[data-layout="list"] .batch-row`)})`, "the list");
  assert.deepEqual(await cell(ws, "broken.jpg", "compressed"), { text: "—", inside: true });
  assert.deepEqual(await cell(ws, "broken.jpg", "saved"), { text: "—", inside: true });
  assert.notEqual((await cell(ws, "one.jpg", "compressed")).text, "—");
  const note = await app.eval(`return document.querySelector(${js(`${ws} .batch-row[data-name="broken.jpg"] [data-testid="unreadable"]`)})?.textContent`);
  assert.equal(note, "Can't read this file");
  assert.equal(await app.text(`${ws} [data-testid="summary"] .summary-count`), "2 / 2");
});

test("outline: Export counts the two images a press sends, not the three listed", async () => {
  const ws = await openWith("outline");
  assert.equal(await runLabel(ws), "Export 2 images");
});

test("face mosaic: a card being searched says so, the footer counts only the ready ones, Export what it sends", async () => {
  const ws = `section.workspace[data-tool="face-mosaic"]`;
  // Every text a chip shows, with whether it fits inside its card, from the drop on.
  const watch = `window.__chips = []; const seen = () => document.querySelectorAll(${js(`${ws} [data-testid="faces-chip"]`)}).forEach((chip) => {
      const card = chip.closest("[data-item-id]").getBoundingClientRect(), c = chip.getBoundingClientRect();
      window.__chips.push({ name: chip.closest("[data-item-id]").dataset.name, text: chip.textContent,
        fits: c.width > 0 && c.left >= card.left && c.right <= card.right,
        footer: document.querySelector(${js(`${ws} [data-testid="summary"] .summary-count`)})?.textContent ?? "" }); });
    new MutationObserver(seen).observe(document.body, { subtree: true, childList: true, characterData: true });`;
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="face-mosaic"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${ws}:not([hidden])`)})`, "the face mosaic workspace");
  await app.eval(watch);
  await app.shell("test.drop", { paths: PATHS(), phase: "drop" });
  await app.until(`return document.querySelectorAll(${js(`${ws} [data-item-id]`)}).length === 3`, "three items");
  await app.until(
    `return [...document.querySelectorAll(${js(`${ws} [data-testid="faces-chip"]`)})].filter((c) => c.dataset.status === "done").length === 2`,
    "both good images searched",
    60000,
  );
  const chips = await app.eval(`return window.__chips`);
  const searching = chips.filter((c) => c.name === "one.jpg" && c.text === "Detecting…");
  assert.ok(searching.length > 0, JSON.stringify(chips.filter((c) => c.name === "one.jpg")));
  assert.ok(searching.every((c) => c.fits));
  assert.ok(chips.every((c) => c.text !== "..."));
  // While one was still being searched, the footer never counted it as ready.
  for (const c of searching) assert.notEqual(c.footer, "2 images ready");
  assert.equal(await app.text(`${ws} [data-testid="summary"] .summary-count`), "2 images ready");
  assert.equal(await runLabel(ws), "Export 2");
});
