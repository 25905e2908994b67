// The Image to SVG workspace against the real back end: a burst of option changes sends one
// preview and shows the newest; export writes next to the source and "Export again" replaces the
// same file; the markup reaches the clipboard; a screenshot of the split view.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";

const WS = `section.workspace[data-tool="vectorize"]`;
const SHOTS = join(import.meta.dirname, "../../build/ui-screenshots");
const js = JSON.stringify;
let app;
let folder;

// Flat shapes on white, drawn by the page's canvas.
async function writeLogo(path) {
  const data = await app.eval(`const c = document.createElement("canvas"); c.width = 480; c.height = 320;
    const g = c.getContext("2d"); g.fillStyle = "#ffffff"; g.fillRect(0, 0, 480, 320);
    g.fillStyle = "#d81b60"; g.beginPath(); g.arc(150, 160, 110, 0, Math.PI * 2); g.fill();
    g.fillStyle = "#ffffff"; g.beginPath(); g.arc(150, 160, 50, 0, Math.PI * 2); g.fill();
    g.fillStyle = "#1e88e5"; g.fillRect(300, 60, 140, 80);
    g.fillStyle = "#43a047"; g.fillRect(320, 190, 100, 90);
    return c.toDataURL("image/png").split(",")[1];`);
  writeFileSync(path, Buffer.from(data, "base64"));
}

const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
const toast = (text) => app.until(`return ${FRESH}.find((t) => t.startsWith(${js(text)}))`, `the toast "${text}"`, 60000);
const dismissToasts = () => app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`);
const previewSrc = () => app.eval(`return document.querySelector(${js(`${WS} [data-testid="svg-preview"]`)})?.getAttribute("src") ?? null`);

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  folder = join(app.home, "Pictures", "logos");
  mkdirSync(folder, { recursive: true });
  await writeLogo(join(folder, "mark.png"));
  await app.click(`.tool-card[data-tool="vectorize"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${WS}:not([hidden]) [data-action="pick-files"]`)})`, "the empty workspace");
});

after(() => app?.stop());

test("an opened image is traced once, and a burst of changes sends one preview showing the newest", async () => {
  await app.shell("test.queue_dialog", { answer: join(folder, "mark.png") });
  await app.click(`${WS} [data-action="pick-files"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="svg-preview"]`)})`, "the first preview");
  const text = (id) => app.eval(`return document.querySelector(${js(`${WS} [data-testid="${id}"]`)}).textContent`);
  assert.equal(await text("doc-name"), "mark.png");
  assert.match(await text("vectorize-status"), /^Preview ready \d+ paths · \d+ colors · \d+ ms$/);
  // The back end numbers every preview of the process, so the files tell how many were traced.
  const previews = () => readdirSync(join(app.home, "cache", "app.velmora.desktop", "vectorize-preview"));
  assert.deepEqual(previews(), ["preview-1.svg"]);
  const first = await previewSrc();

  // Five changes 40 ms apart: each restarts the debounce, so only the last one is traced.
  await app.eval(`for (const mode of ["polygon", "pixel", "polygon", "spline", "pixel"]) {
      document.querySelector('#vectorize-curveMode .segment[data-value="' + mode + '"]').click();
      await new Promise((r) => setTimeout(r, 40));
    }`);
  await app.until(`const s = document.querySelector(${js(`${WS} [data-testid="svg-preview"]`)})?.getAttribute("src");
    return s && s !== ${js(first)} && !document.querySelector(${js(`${WS} [data-testid="vectorize-status"] .spin`)})`, "the newest preview");
  // Pixel outlines are straight lines only, and the file on show is the current one.
  const svg = await app.eval(`return await (await fetch(document.querySelector(${js(`${WS} [data-testid="svg-preview"]`)}).src)).text()`);
  assert.match(svg, /<path d="M0,0 L/);
  assert.doesNotMatch(svg, / C/);
  assert.deepEqual(previews(), ["preview-2.svg"]);
  assert.equal(await app.eval(`return document.querySelector("#vectorize-presets [aria-checked='true']")`), null);
  const pixel = await previewSrc();
  await app.click(`${WS} #vectorize-presets .segment[data-value="logo"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="svg-preview"]`)})?.getAttribute("src") !== ${js(pixel)}
    && !document.querySelector(${js(`${WS} [data-testid="vectorize-status"] .spin`)})`, "the logo preview");
});

test("export writes beside the source, Export again replaces it, and the markup is copied", async () => {
  await app.until(`return !document.querySelector(${js(`${WS} [data-action="run"]`)}).disabled`, "an enabled export");
  await dismissToasts();
  await app.click(`${WS} [data-action="run"]`);
  assert.match(await toast("SVG exported"), /^SVG exported\s*mark\.svg · /);
  assert.match(await app.text(`${WS} [data-action="run"]`), /^Export again/);
  await dismissToasts();
  await app.click(`${WS} [data-action="run"]`);
  await toast("SVG exported");
  assert.deepEqual(readdirSync(folder).sort(), ["mark.png", "mark.svg"]);
  const written = readFileSync(join(folder, "mark.svg"), "utf8");
  assert.match(written, /^<\?xml version="1.0" encoding="UTF-8"\?>\n<svg xmlns="http:\/\/www.w3.org\/2000\/svg" viewBox="0 0 480 320" width="480" height="320">\n/);

  await dismissToasts();
  await app.click(`${WS} [data-action="copy-svg"]`);
  await toast("SVG code copied to clipboard");
  const clip = await app.until(`const c = await window.__VELMORA__.shell("test.clipboard"); return c.text && c`, "the copied markup");
  assert.equal(clip.text, written);

  // Control-C copies the markup, except in a text field, where it copies the field's selection.
  await app.eval(`document.activeElement?.blur()`);
  await dismissToasts();
  await app.pressKeys("ctrl+c");
  await toast("SVG code copied to clipboard");
  await app.click(`${WS} #vectorize-suffix-switch`);
  await app.eval(`const input = document.querySelector("#vectorize-suffix"); input.focus(); input.select();`);
  await dismissToasts();
  await app.pressKeys("ctrl+c");
  await app.until(`const c = await window.__VELMORA__.shell("test.clipboard"); return c.text === "-vector"`, "the field's text on the clipboard");
  assert.equal(await app.eval(`return ${FRESH}.some((t) => t.startsWith("SVG code copied"))`), false);

  mkdirSync(SHOTS, { recursive: true });
  writeFileSync(join(SHOTS, "vectorize-split.png"), await app.screenshot());
});
