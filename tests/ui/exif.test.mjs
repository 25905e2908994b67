// The metadata workspace against the real back end: a photo with GPS comes in, its report shows
// the location risk and the position, a clean writes a copy beside it, and the cleaned view and
// exiftool both find the location gone. A long list keeps the row chosen by the arrows in view.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";
import { writeImages } from "./images.mjs";

const WS = `section.workspace[data-tool="exif"]`;
const js = JSON.stringify;
let app;
let photo;

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  photo = join(app.home, "Pictures", "trip.jpg");
  await writeImages(app, [{ path: photo, width: 320, height: 240 }]);
  execFileSync("exiftool", ["-q", "-overwrite_original", "-Make=Exampla", "-Model=Z5", "-GPSLatitude=35.5",
    "-GPSLatitudeRef=S", "-GPSLongitude=0.5", "-GPSLongitudeRef=W", "-Artist=Jo Tester", "-DateTimeOriginal=2024:01:02 03:04:05", photo]);
  await app.click(`.tool-card[data-tool="exif"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${WS}:not([hidden]) [data-action="pick-files"]`)})`, "the empty metadata workspace");
});

after(() => app?.stop());

const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
const toast = (text) => app.until(`return ${FRESH}.find((t) => t.startsWith(${js(text)}))`, `the toast "${text}"`, 60000);
const risks = () => app.eval(`return [...document.querySelectorAll(${js(`${WS} [data-testid="exif-viewer"] .exif-viewer-facts [data-risk]`)})]
  .map((e) => e.dataset.risk)`);

// Whether a row's preview was ever framed as at work since `watchFrames` (the state may last
// only a few milliseconds, so every change of the list is watched).
const watchFrames = () => app.eval(`window.__framed = new Set();
  const note = () => document.querySelectorAll(${js(`${WS} [data-testid="processing-frame"]`)}).forEach((frame) =>
    window.__framed.add(frame.closest("[data-status]")?.dataset.status));
  window.__frames?.disconnect();
  window.__frames = new MutationObserver(note);
  window.__frames.observe(document.body, { subtree: true, childList: true, attributes: true });`);
const framed = () => app.eval(`return [...window.__framed].sort()`);

const box = (css) => app.eval(`const r = document.querySelector(${js(css)}).getBoundingClientRect(); return [r.left, r.right, r.top, r.bottom]`);

test("a photo with GPS shows the risk and its position; cleaning writes a copy without it", async () => {
  await watchFrames();
  await app.shell("test.drop", { paths: [photo], phase: "drop" });
  assert.equal(await toast("Added"), "Added 1 image");
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="exif-viewer"] [data-group="gps"]`)})`, "the GPS group");
  // The same file again adds nothing and says nothing.
  await app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => (t.dataset.seen = "1"))`);
  await app.shell("test.drop", { paths: [photo], phase: "drop" });
  await app.eval(`await new Promise((r) => setTimeout(r, 600))`);
  assert.deepEqual(await app.eval(`return ${FRESH}`), [], "no toast for a file already listed");
  assert.deepEqual(await framed(), ["inspecting"], "the row is framed while it is inspected");
  assert.deepEqual(await risks(), ["gps", "device", "datetime", "software"]);
  // A row holds one line: the metadata size whole, the badges cut at its edge rather than spilling out.
  assert.deepEqual(await app.eval(`const row = document.querySelector(${js(`${WS} .sidebar-row.is-selected`)});
    const box = row.getBoundingClientRect(); const sizes = row.querySelector(".size-line-sizes");
    const inside = [...row.querySelectorAll(".sidebar-row-name, .badge")].every((e) => {
      const r = e.getBoundingClientRect(); return r.top >= box.top && r.bottom <= box.bottom; });
    return [row.querySelectorAll(".risk-badge").length, inside, sizes.scrollWidth <= sizes.clientWidth]`), [4, true, true]);
  assert.deepEqual(await app.eval(`return [...document.querySelectorAll(${js(`${WS} [data-testid="inspector"] .segment`)})]
    .filter((s) => s.scrollHeight > s.clientHeight + 1).map((s) => s.textContent)`), [], "every settings segment holds its label");
  // Three columns: the list, the report, the settings.
  const [list, viewer, settings] = [await box(`${WS} [data-testid="sidebar-list"]`), await box(`${WS} [data-testid="exif-viewer"]`),
    await box(`${WS} [data-testid="inspector"]`)];
  assert.ok(list[1] <= viewer[0] + 1 && viewer[1] <= settings[0] + 1, `columns side by side: ${list} ${viewer} ${settings}`);
  assert.equal(await app.text(`${WS} [data-testid="exif-summary"]`), "1 image · 1 with metadata · 1 with GPS");
  const label = (key) => app.eval(`return document.querySelector(${js(`${WS} [data-testid="exif-viewer"] [data-key="${key}"] .exif-field-label`)})?.textContent`);
  assert.deepEqual([await label("camera.make"), await label("file.bitDepth")], ["Camera make", "Bit depth"]);
  const shots = join(import.meta.dirname, "../../build/ui-screenshots");
  mkdirSync(shots, { recursive: true });
  writeFileSync(join(shots, "exif-columns.png"), await app.screenshot());
  assert.match(await app.text(`${WS} [data-group="gps"]`), /35\.50000° S, 0\.50000° W/);
  assert.match(await app.text(`${WS} [data-action="run"]`), /Remove EXIF \(1\)/);
  const chips = () => app.eval(`return [...document.querySelectorAll(${js(`${WS} [data-testid="exif-filters"] [data-filter]`)})]
    .map((e) => e.textContent)`);
  assert.deepEqual(await chips(), ["All1", "GPS1", "Metadata1", "Clean0"]);
  await app.click(`${WS} [data-filter="clean"]`);
  assert.equal(await app.text(`${WS} [data-testid="exif-empty-filter"]`), "No images match this filter");
  await app.click(`${WS} [data-filter="all"]`);
  await app.until(`return !document.querySelector(${js(`${WS} [data-testid="exif-empty-filter"]`)})`, "the whole list again");
  writeFileSync(join(shots, "exif-report.png"), await app.screenshot());

  await watchFrames();
  await app.click(`${WS} [data-action="run"]`);
  assert.match(await toast("Cleaned"), /^Cleaned 1 image \(\d+(\.\d+)? [KMG]?B metadata removed\)$/);
  assert.deepEqual(await framed(), ["running"], "the row is framed while it is cleaned");
  const cleaned = join(app.home, "Pictures", "trip-clean.jpg");
  assert.ok(existsSync(cleaned), "the copy sits beside the source");
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="exif-viewer"][data-view="cleaned"] [data-testid="no-risk"]`)})`,
    "the cleaned view without risks");
  assert.match(await app.text(`${WS} [data-testid="cleaned-banner"]`), /Cleaned without re-encoding/);
  assert.equal(await app.eval(`return document.querySelector(${js(`${WS} [data-group="gps"]`)})`), null);
  const tags = JSON.parse(execFileSync("exiftool", ["-j", "-G1", cleaned]).toString())[0];
  assert.deepEqual(Object.keys(tags).filter((k) => k.includes("GPS")), [], "exiftool finds no GPS");
  assert.ok(Object.keys(JSON.parse(execFileSync("exiftool", ["-j", "-G1", photo]).toString())[0]).some((k) => k.includes("GPS")),
    "the source keeps its location");

  await app.eval(`const card = document.querySelector(${js(`${WS} [data-item-id]`)}); const box = card.getBoundingClientRect();
    card.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, button: 2, clientX: box.x + 5, clientY: box.y + 5 }))`);
  const entries = await app.until(`const menu = document.querySelector('[data-testid="item-menu"]');
    return menu && [...menu.querySelectorAll("[data-action]")].map((e) => [e.dataset.action, e.textContent, e.hasAttribute("data-disabled")])`,
    "the item menu");
  assert.deepEqual(entries, [["copy-json", "Copy JSON", false], ["remove", "Remove from list", false]]);
  // The menu hears Escape only once its effects have run, a moment after it shows: press until it closes.
  await app.until(`const menu = document.querySelector('[data-testid="item-menu"]');
    menu?.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return !menu`, "the menu closed");

  const key = (target, init) => app.eval(`${target}.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, ...${js(init)} }))`);
  await key("document.body", { key: "f", ctrlKey: true });
  assert.equal(await app.eval(`return document.activeElement?.dataset.testid`), "exif-search", "Ctrl+F goes to the search");
  await key("document.activeElement", { key: "Backspace" });
  assert.ok(await app.eval(`return document.querySelector(${js(`${WS} [data-testid="exif-viewer"]`)}) !== null`),
    "Backspace inside the search leaves the list alone");
  await app.eval(`document.activeElement.blur()`);
  await key("document.body", { key: "Delete" });
  await app.until(`return document.querySelector(${js(`${WS} [data-action="pick-files"]`)})`, "the empty list after Delete");
});

test("the arrow keys walk a long list and keep the chosen row in view", async () => {
  const dir = join(app.home, "Pictures", "many");
  mkdirSync(dir, { recursive: true });
  const paths = Array.from({ length: 40 }, (_, i) => join(dir, `shot-${String(i).padStart(2, "0")}.jpg`));
  for (const path of paths) copyFileSync(photo, path);
  await app.shell("test.drop", { paths, phase: "drop" });
  assert.equal(await toast("Added 40"), "Added 40 images");
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="exif-viewer"] [data-group="gps"]`)})`, "the first report");
  assert.equal(await app.eval(`return document.querySelector(${js(`${WS} .sidebar-row.is-selected`)})?.dataset.name`), "shot-00.jpg",
    "the first added file is selected");
  const press = (key) => app.eval(`document.body.dispatchEvent(new KeyboardEvent("keydown", { key: ${js(key)}, bubbles: true }))`);
  for (let i = 0; i < 30; i += 1) await press("ArrowDown");
  const shown = `const row = document.querySelector(${js(`${WS} .sidebar-row.is-selected`)});
    const list = document.querySelector(${js(`${WS} [data-testid="list-scroll"]`)}).getBoundingClientRect();
    const r = row?.getBoundingClientRect();
    return row && r.top >= list.top - 1 && r.bottom <= list.bottom + 1 && row.dataset.name`;
  assert.equal(await app.until(shown, "the 31st row scrolled into view"), "shot-30.jpg");
  assert.match(await app.text(`${WS} [data-testid="exif-viewer"] .exif-viewer-name`), /^shot-30\.jpg/);
  for (let i = 0; i < 40; i += 1) await press("ArrowUp");
  assert.equal(await app.until(shown, "back at the top"), "shot-00.jpg");
  await app.click(`${WS} [data-action="clear"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-action="pick-files"]`)})`, "the empty list");
});
