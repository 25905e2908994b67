// Texts in the chosen language in the real window at 1280 × 800: German counts take their
// singular and sizes their decimal comma, and the rename and mockup headers keep every element
// inside the header in each of the fifteen languages.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";
import { writeImages } from "./images.mjs";

const js = JSON.stringify;
const LANGUAGES = ["en", "zh", "es", "fr", "pt", "ru", "it", "de", "ja", "ko", "th", "vi", "id", "tr", "pl"];
let app;
let pictures;

before(async () => {
  app = await startApp();
  await app.wd("POST", app.s("/window/rect"), { width: 1280, height: 800 });
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  pictures = join(app.home, "Pictures");
  await writeImages(app, [{ path: join(pictures, "one/small.png"), width: 48, height: 32, type: "image/png" }]);
  mkdirSync(join(pictures, "three"), { recursive: true });
  for (const name of ["a-very-long-holiday-photo-name.png", "b.png", "c.png"]) writeFileSync(join(pictures, "three", name), name);
  await writeImages(app, [{ path: join(pictures, "shot.png"), width: 240, height: 440, type: "image/png" }]);
});

after(() => app?.stop());

const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
const toast = (text) => app.until(`return ${FRESH}.find((t) => t.includes(${js(text)}))`, `the toast "${text}"`, 60000);
const dismissToasts = () => app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`);

async function chooseLanguage(code) {
  await app.click("#rail-settings");
  await app.click("#settings-language");
  await app.click(`.select-item[data-value="${code}"]`);
  await app.until(`return document.documentElement.dataset.locale === ${js(code)}`, `the language ${code}`);
  await app.eval(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))`);
  await app.until(`return !document.querySelector("[role=dialog]")`, "dialogs closed");
}

// The dialog answers `path`; the workspace's button that opens it is pressed.
async function pick(ws, action, path) {
  await app.shell("test.queue_dialog", { answer: path });
  await dismissToasts();
  await app.click(`${ws} [data-action="${action}"]`);
}

async function openTool(tool) {
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="${tool}"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`section.workspace[data-tool="${tool}"]:not([hidden])`)})`, tool);
}

// The elements of a bar that stick out of it or cut their own text, by their text or label.
const CLIPPED = `const [css] = arguments; const bar = document.querySelector(css); const outer = bar.getBoundingClientRect();
  const out = [];
  for (const e of bar.querySelectorAll("*")) {
    const r = e.getBoundingClientRect();
    if (r.width === 0 || e.closest("[hidden]")) continue;
    const name = (e.getAttribute("aria-label") || e.textContent || e.tagName).trim().slice(0, 40);
    if (r.left < outer.left - 0.5 || r.right > outer.right + 0.5 || r.top < outer.top - 0.5 || r.bottom > outer.bottom + 0.5) out.push("outside: " + name);
    else if (e.children.length === 0 && e.scrollWidth > e.clientWidth + 1 && getComputedStyle(e).overflow !== "visible") out.push("cut: " + name);
  }
  return out;`;

test("German: one image, one rule, sizes with a decimal comma, the keyboard's legends and the anchors' names", async () => {
  await chooseLanguage("de");
  await openTool("compress");
  const WS = `section.workspace[data-tool="compress"]`;
  await pick(WS, "pick-folder", join(pictures, "one"));
  assert.equal(await toast("hinzugefügt"), "1 Bild hinzugefügt");
  // A 48 × 32 PNG is a few kilobytes: one decimal, written with a comma.
  assert.match(await app.text(`${WS} .view-header-meta`), /^1 Bild · \d,\d KB$/);
  // The keyboard's own legends, and the anchors named in German.
  assert.equal(await app.text(`${WS} [data-action="run"] kbd`), "Strg+Eingabe");

  await openTool("rename");
  const RN = `section.workspace[data-tool="rename"]`;
  await pick(RN, "pick-folder", join(pictures, "three"));
  assert.equal(await toast("hinzugefügt"), "3 Bilder hinzugefügt");
  await app.click(`${RN} [data-add-rule="numbering"]`);
  await app.until(`return document.querySelector(${js(RN)}).textContent.includes("1 Regel")`, "one rule in German");

  await openTool("watermark");
  const WM = `section.workspace[data-tool="watermark"]`;
  await pick(WM, "pick-folder", join(pictures, "one"));
  const anchors = `const cells = [...document.querySelectorAll(${js(`${WM} .anchor-cell`)})];
    return cells.length === 9 && cells.map((b) => b.getAttribute("aria-label"))`;
  assert.deepEqual(await app.until(anchors, "the nine anchors"),
    ["Oben links", "Oben", "Oben rechts", "Links", "Mitte", "Rechts", "Unten links", "Unten", "Unten rechts"]);
});

test("the rename and mockup headers fit at 1280 px in every language", async () => {
  await openTool("rename");
  const RN = `section.workspace[data-tool="rename"]`;
  if (!(await app.eval(`return document.querySelector(${js(`${RN} [data-action="clear"]`)}) !== null`))) {
    await pick(RN, "pick-folder", join(pictures, "three"));
  }
  await openTool("mockup");
  const MK = `section.workspace[data-tool="mockup"]`;
  await pick(MK, "pick-files", join(pictures, "shot.png"));
  await app.until(`return document.querySelector('[data-testid="mockup-item"]')?.textContent.includes("240 × 440")`, "the mockup item");
  assert.equal(await app.eval(`return window.innerWidth`), 1280);
  const problems = [];
  for (const code of LANGUAGES) {
    await chooseLanguage(code);
    await openTool("rename");
    await app.until(`return document.querySelector(${js(`${RN} [data-action="clear"]`)})`, "the rename actions");
    for (const e of await app.eval(CLIPPED, `${RN} .view-header`)) problems.push(`${code} rename ${e}`);
    await openTool("mockup");
    for (const bar of [".view-header", ".mockup-device-bar"]) {
      for (const e of await app.eval(CLIPPED, `${MK} ${bar}`)) problems.push(`${code} mockup ${bar} ${e}`);
    }
  }
  await chooseLanguage("en");
  assert.deepEqual(problems, []);
});
