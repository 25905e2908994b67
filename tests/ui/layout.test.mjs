// Every workspace with a long list, in each of the fifteen languages, in a 1280 × 800 window:
// no text cut, spilled or overlapped, no card squeezed below its content. Screenshots of the
// newest workspaces in English and German go to build/ui-screenshots.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { installFixtureModel, startApp } from "./harness.mjs";
import { LAYOUT_PROBLEMS, UNDER_TOASTS } from "./layout.mjs";

const js = JSON.stringify;
const LANGUAGES = (process.env.LAYOUT_LANGS ?? "en,zh,es,fr,pt,ru,it,de,ja,ko,th,vi,id,tr,pl").split(",");
const SHOTS = join(import.meta.dirname, "../../build/ui-screenshots");
const FACES = join(import.meta.dirname, "../fixtures/faces/generated");
const TOOLS = (process.env.LAYOUT_TOOLS ?? "pipeline,face-mosaic,outline,ecommerce,upscale,cutout,eraser").split(",");
const MODELS = [
  ["birefnet-lite-fp16-opset19.onnx"],
  ["upscale-slow-tiles.onnx", "4x-nomoswebphoto-realplksr-fp16.onnx"],
  ["lama-fp16w.onnx"],
  ["sam2.1-hiera-small-encoder-fp16.onnx"],
  ["sam2.1-hiera-small-decoder.onnx"],
  ["vitmatte-small-distinctions-646-fp16.onnx"],
];
let app;
const photos = [];

before(async () => {
  execFileSync("bash", [join(FACES, "../fetch.sh"), FACES]);
  app = await startApp({ prepare: (home) => { for (const [file, as] of MODELS) installFixtureModel(home, file, as); } });
  await app.wd("POST", app.s("/window/rect"), { width: 1280, height: 800 });
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  const dir = join(app.home, "Pictures", "holiday");
  mkdirSync(dir, { recursive: true });
  copyFileSync(join(FACES, "astronaut.png"), join(dir, "astronaut-portrait-at-the-space-station.png"));
  photos.push(join(dir, "astronaut-portrait-at-the-space-station.png"));
  // Ten photographs of 1280 × 1024 with long camera names.
  const names = Array.from({ length: 10 }, (_, i) => join(dir, `IMG_20240612_summer_holiday_beach_${String(i + 1).padStart(4, "0")}.jpg`));
  execFileSync("/usr/bin/python3", ["-c", `import sys
from PIL import Image, ImageDraw
for i, p in enumerate(sys.argv[1:]):
    im = Image.new("RGB", (1280, 1024), (30 + 20 * i, 90, 160)); d = ImageDraw.Draw(im)
    d.ellipse((300, 200, 900, 800), fill=(230, 190, 60)); im.save(p, quality=85)`, ...names]);
  photos.push(...names);
});

after(() => app?.stop());

async function chooseLanguage(code) {
  await app.click("#rail-settings");
  await app.click("#settings-language");
  await app.click(`.select-item[data-value="${code}"]`);
  await app.until(`return document.documentElement.dataset.locale === ${js(code)}`, `the language ${code}`);
  await app.eval(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))`);
  await app.until(`return !document.querySelector("[role=dialog]")`, "dialogs closed");
}

const WS = (tool) => `section.workspace[data-tool="${tool}"]:not([hidden])`;
async function openTool(tool) {
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="${tool}"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(WS(tool))})`, tool);
  await app.eval(`document.querySelectorAll(".model-prompt .modal-actions .button").forEach((b) => b.textContent === "Later" && b.click())`);
}

const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].length > 0`;
const dismissToasts = () => app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`);

test("every workspace with a long list keeps its texts, controls and cards whole in each language", async () => {
  const underToasts = [];
  for (const tool of TOOLS) {
    await openTool(tool);
    await dismissToasts();
    await app.shell("test.drop", { paths: photos, phase: "drop" });
    await app.until(`return document.querySelector(${js(WS(tool))})?.textContent.includes("IMG_2024")
      || document.querySelector(${js(WS(tool))} + " canvas, " + ${js(WS(tool))} + " img")`, `${tool} filled`, 30000);
    // The toast of the intake (or of the first image) covers no control.
    // Not every intake says so (an editor just opens its image).
    const toasted = await app.until(`return ${FRESH}`, `${tool}'s toast`, 5000).then(() => true, () => false);
    if (toasted) {
      await app.eval(`await new Promise((r) => setTimeout(r, 500))`); // its entrance
      for (const p of await app.eval(UNDER_TOASTS)) underToasts.push(`${tool}: ${p}`);
    }
  }
  // The pipeline once run: its button then reads "again", its cards carry the reveal button.
  await openTool("pipeline");
  await app.click(`${WS("pipeline")} [data-action="run"]`);
  await app.until(`return document.querySelectorAll(${js(`${WS("pipeline")} .pipeline-card[data-status="done"]`)}).length === ${photos.length}`, "the pipeline run", 120000);
  const problems = [];
  for (const code of LANGUAGES) {
    await chooseLanguage(code);
    await app.click("#rail-home");
    for (const [part, css] of [["rail", ".rail"], ["home", "#home"]]) {
      for (const p of await app.eval(LAYOUT_PROBLEMS, css, ".rail-label, .tool-card-label")) problems.push(`${code} ${part} ${p}`);
    }
    for (const tool of TOOLS) {
      await openTool(tool);
      await app.eval(`await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))`);
      for (const p of await app.eval(LAYOUT_PROBLEMS, WS(tool))) problems.push(`${code} ${tool} ${p}`);
      if (code === "en" || code === "de") {
        mkdirSync(SHOTS, { recursive: true });
        writeFileSync(join(SHOTS, `${tool}-${code}.png`), await app.screenshot());
      }
    }
  }
  await chooseLanguage("en");
  console.log(problems.join("\n"));
  assert.deepEqual(problems, []);
  assert.deepEqual(underToasts, []);
});
