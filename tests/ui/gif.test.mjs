// The GIF editor against the real back end: a written 6-frame GIF is opened, played by the
// page's own frame player, turned, sped up, undone and redone, previewed, exported next to its
// source and again over the same file; clips are merged and split into frames; and the live
// view of a turned, mirrored and cropped picture is compared with the exported file.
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
const typeInto = (selector, text) => app.eval(`const input = document.querySelector(${js(selector)});
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  input.focus(); setter.call(input, ${js(text)}); input.dispatchEvent(new Event("input", { bubbles: true })); input.blur();`);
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

  // The edits are rendered by the back end on their own after a quiet spell; Compressed shows it.
  await app.until(`return /\\d (B|KB)/.test(document.querySelector(${js(`${WS} [data-testid="gif-estimate"]`)}).textContent)`, "the estimate");
  await app.click(`#gif-stage-mode .segment[data-value="preview"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="gif-preview-image"]`)})?.naturalHeight === 40`, "the rendered preview");
  await app.click(`#gif-stage-mode .segment[data-value="edit"]`);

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

  // A target size takes over from the presets, the strength and the colours.
  const locked = () => app.eval(`return ["#gif-preset .segment", "#gif-lossy", "#gif-colors"].map((css) => {
    const e = document.querySelector(css); return e.disabled === true || e.hasAttribute("data-disabled"); })`);
  assert.deepEqual(await locked(), [false, false, false]);
  await app.click(`${WS} #gif-target`);
  await app.until(`return document.querySelector("#gif-colors").disabled`, "the colours locked");
  assert.deepEqual(await locked(), [true, true, true]);
  await app.click(`${WS} #gif-target`);
  await app.until(`return !document.querySelector("#gif-colors").disabled`, "the colours free again");
});

test("merges a clip of another size and splits the whole into numbered PNG frames beside the source", async () => {
  writeFileSync(join(folder, "dot.gif"), writeGif({ width: 10, height: 10, frames: [{ width: 10, height: 10 }] }));
  await app.click(`${WS} [data-tool-id="merge"]`);
  await app.shell("test.queue_dialog", { answer: [join(folder, "dot.gif")] });
  await app.click(`${WS} [data-action="add-clips"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="gif-clip-size"]`)})`, "the second clip's size badge");
  assert.deepEqual(await app.eval(`const badge = document.querySelector(${js(`${WS} [data-testid="gif-clip-size"]`)});
    return [badge.textContent, badge.title]`), ["10 × 10", "Centered & scaled to fit 40 × 20"]);
  assert.equal(await text("gif-name"), "· wave.gif (+1)");
  assert.equal((await chips())[0], "Merge 2 GIFs");

  await app.click(`${WS} [data-tool-id="split"]`);
  assert.equal(await text("gif-split-names"), "wave_001.png … wave_007.png");
  await dismissToasts();
  await app.click(`${WS} [data-testid="gif-split-panel"] [data-action="run"]`);
  assert.match(await toast("Frames exported"), /7 frames · /);
  const frames = readdirSync(join(folder, "wave_frames")).sort();
  assert.equal(frames.length, 7);
  assert.deepEqual([frames[0], frames[6]], ["wave_001.png", "wave_007.png"]);
  const png = readFileSync(join(folder, "wave_frames", frames[6]));
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [20, 40]); // turned, as the editor shows it
});

// The live view is drawn by the page and the export by the back end: both must turn the same way.
test("V then R shows and exports the picture turned right and mirrored and cropped, the same way", async () => {
  // Quarters: red top left, blue top right, green bottom left, black bottom right.
  const quarters = Array.from({ length: 200 }, (_, p) => [[1, 3], [2, 0]][p < 100 ? 0 : 1][p % 20 < 10 ? 0 : 1]);
  writeFileSync(join(folder, "halves.gif"), writeGif({ width: 20, height: 10, frames: [{ width: 20, height: 10, indices: quarters }] }));
  await app.shell("test.queue_dialog", { answer: join(folder, "halves.gif") });
  await app.click(`${WS} .view-header-actions .button.is-small`); // Change GIF
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="gif-name"]`)})?.textContent === "· halves.gif"`, "the new document");
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="gif-canvas"]`)})`, "its frames");
  await app.pageKeys("v");
  await app.pageKeys("r");
  assert.deepEqual(await chips(), ["Rotate 90°", "Flip"]);
  // Top and bottom of the live canvas, then of the exported file decoded by the web view.
  const sample = `const [source] = arguments; const c = document.createElement("canvas");
    c.width = source.width; c.height = source.height; const g = c.getContext("2d"); g.drawImage(source, 0, 0);
    const at = (x, y) => [...g.getImageData(Math.floor(c.width * x), Math.floor(c.height * y), 1, 1).data.slice(0, 3)];
    return [c.width / c.height, at(0.25, 0.25), at(0.75, 0.25), at(0.25, 0.75), at(0.75, 0.75)];`;
  const live = await app.eval(`${sample.replace("const [source] = arguments;", `const source = document.querySelector(${js(`${WS} [data-testid="gif-canvas"]`)});`)}`);
  // Turned right, the left column is the top row; mirrored, red comes back to the left.
  assert.deepEqual(live, [0.5, [255, 0, 0], [0, 255, 0], [0, 0, 255], [0, 0, 0]]);
  // A crop of the turned frame's top-left quarter keeps the red quarter alone.
  await app.pageKeys("c");
  await typeInto("#gif-crop-w", "5");
  await typeInto("#gif-crop-h", "10");
  await app.click(`${WS} [data-action="apply-crop"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="gif-size"]`)}).textContent.endsWith("5 × 10")`, "the cropped size");
  const cropped = await app.eval(`${sample.replace("const [source] = arguments;", `const source = document.querySelector(${js(`${WS} [data-testid="gif-canvas"]`)});`)}`);
  assert.deepEqual(cropped, [0.5, [255, 0, 0], [255, 0, 0], [255, 0, 0], [255, 0, 0]]);
  await dismissToasts();
  await app.click(`${WS} [data-action="run"]`);
  await toast("GIF exported");
  const exported = await app.eval(`const url = window.__VELMORA__.convertFileSrc(arguments[0]);
    const source = await createImageBitmap(await (await fetch(url)).blob());
    ${sample.replace("const [source] = arguments;", "")}`, join(folder, "halves-edited.gif"));
  assert.deepEqual(exported, cropped);
});

test("a change undone before the next render starts still brings the preview up to date", async () => {
  const estimate = (stale) => `return document.querySelector(${js(`${WS} [data-testid="gif-estimate"] span${stale ? ".is-stale" : ":not(.is-stale)"}`)})`;
  await app.until(estimate(false), "a fresh preview of the edits");
  // Turned and turned back within the quiet spell: the document is what was last rendered.
  await app.eval(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "r", bubbles: true }));
    await new Promise((done) => setTimeout(done, 50));
    document.querySelector(${js(`${WS} [data-action="undo"]`)}).click();`);
  await app.until(estimate(true), "the preview marked outdated");
  await app.until(estimate(false), "the preview rendered again", 30000);
});

// A render that fails after an earlier one worked shows the failure, not the older picture.
test("a failed preview replaces the earlier picture with its error and a refresh button", async () => {
  const frames = Array.from({ length: 2 }, (_, i) => ({ width: 20, height: 10, delay: 10, indices: new Array(200).fill(i) }));
  writeFileSync(join(folder, "fragile.gif"), writeGif({ width: 20, height: 10, loop: 0, frames }));
  await app.shell("test.queue_dialog", { answer: join(folder, "fragile.gif") });
  await app.click(`${WS} .view-header-actions .button.is-small`); // Change GIF
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="gif-name"]`)})?.textContent === "· fragile.gif"`, "the new document");
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="gif-canvas"]`)})`, "its frames");
  await app.click(`#gif-stage-mode .segment[data-value="preview"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="gif-preview-image"]`)})?.naturalWidth === 20`, "the first preview");
  // The source goes bad under the editor; the next render of a change cannot read it.
  writeFileSync(join(folder, "fragile.gif"), Buffer.from("GIF89a broken"));
  await app.click(`#gif-stage-mode .segment[data-value="edit"]`);
  await app.pageKeys("r");
  await app.click(`#gif-stage-mode .segment[data-value="preview"]`);
  const shown = await app.until(`const e = document.querySelector(${js(`${WS} [data-testid="gif-preview-error"]`)});
    return e && [e.querySelector("strong").textContent, e.querySelector("span").textContent !== "", !!e.querySelector("button")]`,
  "the failed preview", 60000);
  assert.deepEqual(shown, ["Preview failed", true, true]);
  assert.equal(await app.eval(`return !!document.querySelector(${js(`${WS} [data-testid="gif-preview-image"]`)})`), false);
  await app.click(`#gif-stage-mode .segment[data-value="edit"]`);
});

test("resize and loop-count fields clamp what is typed, an empty entry counting as the least", async () => {
  const cases = async (id, table) => {
    for (const [typed, shown] of table) {
      await typeInto(`#${id}`, typed);
      await app.until(`return document.querySelector("#${id}").value === ${js(shown)}`, `${id} showing ${shown} for "${typed}"`);
    }
  };
  await app.click(`${WS} [data-tool-id="resize"]`);
  await app.click("#gif-resize-mode");
  await app.click(`.select-item[data-value="width"]`);
  await cases("gif-resize-w", [["", "1"], ["0", "1"], ["99999", "8192"], ["300", "300"]]);
  await app.click(`${WS} [data-tool-id="frames"]`);
  await app.click("#gif-loop");
  await app.click(`.select-item[data-value="count"]`);
  await cases("gif-loop-times", [["", "2"], ["1", "2"], ["50", "10"], ["4", "4"]]);
});
