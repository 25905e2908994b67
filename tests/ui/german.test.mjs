// One language per screen, in German: numbers take the comma and percentages the no-break space
// wherever a screen shows them (the outline's inspector, the upscale run's stage line and its card
// alike), the pipeline names its steps and settings as their tools do, and the cutout screen
// translates its tools and shows the icon of home and the rail.
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { installFixtureModel, startApp } from "./harness.mjs";

const js = JSON.stringify;
const ws = (tool) => `section.workspace[data-tool="${tool}"]`;
let app;
let pictures;
let toolName; // the title of the tool opened last, as home shows it

const python = (code, ...args) => execFileSync("/usr/bin/python3", ["-c", code, ...args]).toString().trim();

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  pictures = join(app.home, "Pictures");
  mkdirSync(pictures, { recursive: true });
  python("import sys; from PIL import Image; Image.new('RGB', (320, 240), (128, 128, 128)).save(sys.argv[1])", join(pictures, "plain.png"));
  // 20 tiles at 4×, each tens of milliseconds with this model: the run shows shares between them.
  python("import sys; from PIL import Image; Image.new('RGB', (1200, 1000), (40, 90, 160)).save(sys.argv[1])", join(pictures, "photo.png"));
  installFixtureModel(app.home, "upscale-slow-tiles.onnx", "4x-nomoswebphoto-realplksr-fp16.onnx");
  await app.click("#rail-settings");
  await app.click("#settings-language");
  await app.click(`.select-item[data-value="de"]`);
  await app.until(`return document.documentElement.dataset.locale === "de"`, "German");
  await app.eval(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))`);
  await app.until(`return !document.querySelector("[role=dialog]")`, "dialogs closed");
});

afterEach(() => app.until(`return !document.querySelector(".model-prompt")`, "no prompt left open").catch(() => later()));

after(() => app?.stop());

// Closes a model download prompt with its Later button.
const later = () => app.eval(`document.querySelectorAll(".model-prompt .modal-actions .button:not(.is-primary)").forEach((b) => b.click())`);

async function openTool(tool) {
  await app.click("#rail-home");
  toolName = await app.until(`return document.querySelector(${js(`.tool-card[data-tool="${tool}"] .tool-card-label`)})?.textContent`, "home");
  await app.click(`.tool-card[data-tool="${tool}"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${ws(tool)}:not([hidden])`)})`, tool);
}

// The screen's texts that write a number in English: "45%", "3.2".
const englishNumbers = (tool) =>
  app.eval(`const texts = [], walk = document.createTreeWalker(document.querySelector(${js(ws(tool))}), NodeFilter.SHOW_TEXT);
    while (walk.nextNode()) texts.push(walk.currentNode.textContent);
    return texts.filter((t) => /\\d%|\\d\\.\\d/.test(t));`);

test("the outline inspector writes its ratios and their pixels the German way", async () => {
  await openTool("outline");
  await app.shell("test.drop", { paths: [join(pictures, "plain.png")], phase: "drop" });
  await app.until(`return document.querySelector(${js(`${ws("outline")} [data-item-id]`)})`, "the picture listed");
  await later();
  const withPixels = await app.until(
    `return [...document.querySelectorAll(${js(`${ws("outline")} .field-row-value`)})].map((v) => v.textContent).filter((t) => t.includes("≈"))`,
    "the rows with pixels",
  );
  assert.ok(withPixels.length > 0);
  for (const text of withPixels) assert.match(text, /^[+-]?\d+,\d\u00a0% ≈ \d+ px$/);
  assert.deepEqual(await englishNumbers("outline"), []);
});

test("an upscale run writes its share the same way on the stage and on its card", async () => {
  await openTool("upscale");
  await later();
  await app.shell("test.drop", { paths: [join(pictures, "photo.png")], phase: "drop" });
  await app.until(`return document.querySelector(${js(`${ws("upscale")} [data-testid="model-row"] .badge`)})?.textContent`, "the model row");
  await app.click(`#upscale-scale .segment[data-value="4x"]`);
  // Every text with a percent the screen shows while the run goes.
  await app.eval(`window.seenPercents = new Set();
    new MutationObserver(() => {
      const walk = document.createTreeWalker(document.querySelector(${js(ws("upscale"))}), NodeFilter.SHOW_TEXT);
      while (walk.nextNode()) if (/\\d\\s?%/.test(walk.currentNode.textContent)) window.seenPercents.add(
        (walk.currentNode.parentElement.closest("[data-testid]")?.dataset.testid ?? "") + "|" + walk.currentNode.textContent.trim());
    }).observe(document.body, { subtree: true, childList: true, characterData: true });`);
  await app.click(`${ws("upscale")} [data-action="run"]`);
  await app.until(`return document.querySelector(${js(`${ws("upscale")} [data-testid="zoom-result"] img`)})`, "the result", 90000);
  const seen = await app.eval(`return [...window.seenPercents]`);
  const stage = seen.filter((s) => s.startsWith("upscale-progress|"));
  assert.ok(stage.some((s) => /\|Wird hochskaliert [1-9]\d?\u00a0% \(\d+\/20\)$/.test(s)), js(seen));
  assert.ok(seen.some((s) => !s.startsWith("upscale-progress|") && /\d\u00a0%/.test(s)), `the card's share: ${js(seen)}`);
  assert.deepEqual(seen.filter((s) => /\d%/.test(s)), [], "no percent without its space");
});

test("the pipeline names the face-mosaic step and its settings as the face-mosaic tool does", async () => {
  await openTool("face-mosaic");
  const mosaicTool = toolName;
  assert.equal(mosaicTool, "Gesichter verpixeln");
  await openTool("pipeline");
  const PL = ws("pipeline");
  await app.click(`${PL} [data-action="add-step"]`);
  await app.click(`${PL} [data-add="faceMosaic"]`);
  const card = `${PL} [data-step-type="faceMosaic"]`;
  assert.equal(await app.text(`${card} .pipeline-step-text strong`), mosaicTool);
  // The summary is the step's own literal text, English in every language.
  assert.equal(await app.text(`${card} .pipeline-step-summary`), "mosaic · 45%");
  const labels = () => app.eval(`return [...document.querySelectorAll(${js(`${PL} .field-row-head label`)})].map((l) => l.textContent)`);
  await app.until(`return document.querySelector("#pipeline-mosaic-style")`, "the step's inspector");
  assert.ok((await labels()).includes("Pixelgröße"), js(await labels()));
  assert.ok(!(await labels()).includes("Stärke"));
  await app.click(`#pipeline-mosaic-style .segment[data-value="blur"]`);
  // The label itself: a narrow inspector may cut it to an ellipsis, with the whole word in its title.
  assert.equal(await app.eval(`return document.querySelector('#pipeline-mosaic-style .segment[data-value="blur"]').textContent`), "Weichzeichnen");
  assert.ok((await labels()).includes("Unschärfe"), js(await labels()));
  assert.deepEqual(await englishNumbers("pipeline").then((t) => t.filter((s) => !/^\w+ · \d+%$/.test(s))), []);
});

test("the cutout screen translates Smart and shows the icon of home and the rail", async () => {
  installFixtureModel(app.home, "sam2.1-hiera-small-encoder-fp16.onnx");
  await openTool("cutout");
  await later();
  await app.shell("test.drop", { paths: [join(pictures, "plain.png")], phase: "drop" });
  await app.until(`return document.querySelector(".model-prompt")`, "the download prompt");
  await later();
  await app.until(`return document.querySelector(${js(`${ws("cutout")} [data-testid="stage-image"]`)})`, "the picture");
  const icon = (css) => app.eval(`return document.querySelector(${js(css)})?.getAttribute("class")`);
  const header = await icon(`${ws("cutout")} .view-header-icon`);
  assert.equal(header, (await icon(`.rail-pin[data-tool="cutout"] .rail-icon svg`)).replace(/\s*$/, "") + " view-header-icon");
  assert.match(header, /lucide-lasso/);
  const buttons = await app.eval(`return [...document.querySelectorAll(${js(`${ws("cutout")} button`)})].map((b) => b.textContent.trim())`);
  assert.ok(buttons.includes("Intelligent") && !buttons.includes("Smart"), js(buttons));
});
