// The walk of the layout files (layout-*.test.mjs): every workspace with a long list, in a
// 1280 × 800 window, in the languages a file names: no text cut, spilled or overlapped, no card
// squeezed below its content, no control under a toast. The rail and home read each tool's
// name whole. Screenshots of the newest workspaces in English and German go to
// build/ui-screenshots. LAYOUT_TOOLS picks workspaces (a comma-separated list) for a quick run.
// walkLayouts sets up the window and returns the tests as [name, body]: each file registers them
// itself, so a failure's location names that file, the name the test command matches when it runs
// a file again after its page was lost.
import { before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { installFixtureModel, startApp } from "./harness.mjs";
import { LAYOUT_PROBLEMS, TOASTS_SETTLED, UNDER_TOASTS } from "./layout.mjs";

const js = JSON.stringify;
const SHOTS = join(import.meta.dirname, "../../build/ui-screenshots");
const FACES = join(import.meta.dirname, "../fixtures/faces/generated");
const ALL_TOOLS = ["compress", "rename", "convert", "rotate", "watermark", "exif", "crop", "mockup", "gif-editor", "vectorize",
  "remove-bg", "upscale", "ecommerce", "outline", "split", "stitch", "eraser", "pipeline", "cutout", "face-mosaic"];
const TOOLS = process.env.LAYOUT_TOOLS ? process.env.LAYOUT_TOOLS.split(",") : ALL_TOOLS;
// The newest workspaces, shown in the screenshots.
const SHOWN = ["pipeline", "face-mosaic", "outline", "ecommerce", "upscale", "cutout", "eraser"];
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

export function walkLayouts(LANGUAGES, { details = false } = {}) {
const tests = [];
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
  // The GIF editor opens one animation.
  execFileSync("/usr/bin/python3", ["-c", `import sys
from PIL import Image
frames = [Image.new("RGB", (320, 240), (40 * i, 90, 160)) for i in range(4)]
frames[0].save(sys.argv[1], save_all=True, append_images=frames[1:], duration=100, loop=0)`, join(dir, "holiday-animation-with-a-long-name.gif")]);
});
const inputsOf = (tool) => (tool === "gif-editor" ? [join(app.home, "Pictures", "holiday", "holiday-animation-with-a-long-name.gif")] : photos);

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

tests.push([`every workspace with a long list keeps its texts, controls and cards whole in ${LANGUAGES.join(", ")}`, async () => {
  const underToasts = [];
  for (const tool of TOOLS) {
    await openTool(tool);
    await dismissToasts();
    await app.shell("test.drop", { paths: inputsOf(tool), phase: "drop" });
    await app.until(`return /IMG_2024|holiday-animation/.test(document.querySelector(${js(WS(tool))})?.textContent)
      || document.querySelector(${js(WS(tool))} + " canvas, " + ${js(WS(tool))} + " img")`, `${tool} filled`, 30000);
    // The toast of the intake (or of the first image) covers no control.
    // Not every intake says so (an editor just opens its image).
    const toasted = await app.until(`return ${FRESH}`, `${tool}'s toast`, 5000).then(() => true, () => false);
    if (toasted) {
      await app.until(TOASTS_SETTLED, "the toasts in place");
      for (const p of await app.eval(UNDER_TOASTS)) underToasts.push(`${tool}: ${p}`);
    }
  }
  // The pipeline once run: its button then reads "again", its cards carry the reveal button.
  if (TOOLS.includes("pipeline")) {
    await openTool("pipeline");
    await app.click(`${WS("pipeline")} [data-action="run"]`);
    await app.until(`return document.querySelectorAll(${js(`${WS("pipeline")} .pipeline-card[data-status="done"]`)}).length === ${photos.length}`, "the pipeline run", 120000);
  }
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
      if ((code === "en" || code === "de") && SHOWN.includes(tool)) {
        mkdirSync(SHOTS, { recursive: true });
        writeFileSync(join(SHOTS, `${tool}-${code}.png`), await app.screenshot());
      }
    }
  }
  await chooseLanguage("en");
  assert.deepEqual({ problems, underToasts }, { problems: [], underToasts: [] });
}]);

const rectOf = (css) => app.eval(`const r = document.querySelector(${js(css)})?.getBoundingClientRect();
  return r && { left: r.left, right: r.right, top: r.top, bottom: r.bottom }`);

if (!details) return tests;

tests.push(["sticker outline: presets and zoom steps drawn as chips, Copy inside the inspector's bar, the compare key drawn as a key", async () => {
  await openTool("outline");
  const OL = WS("outline");
  const plain = await app.eval(`return [...document.querySelectorAll(${js(`${OL} .outline-presets button, ${OL} .outline-stage-zoom button, ${OL} [data-testid="outline-caption"] button`)})]
    .filter((b) => { const s = getComputedStyle(b); return !(parseFloat(s.borderTopWidth) > 0 && s.borderTopStyle !== "none" && parseFloat(s.paddingLeft) > 0); })
    .map((b) => b.textContent || b.getAttribute("aria-label"))`);
  assert.deepEqual(plain, []);
  // Copy lines up with the export button under it, inside the bar's padding.
  const copy = await rectOf(`${OL} [data-action="copy"]`);
  const run = await rectOf(`${OL} [data-action="run"]`);
  assert.deepEqual([copy.left, copy.right], [run.left, run.right]);
  assert.ok(copy.bottom <= run.top, "Copy above the export button");
  // The backslash is a key on the compare chip, whose tooltip says what it does.
  const chip = await app.eval(`const b = document.querySelector(${js(`${OL} [data-testid="outline-caption"] button`)});
    return [b.querySelector("kbd")?.textContent, b.title]`);
  assert.deepEqual(chip, ["\\", "Hold \\ to compare with the original"]);
}]);

tests.push(["white background: the size label inset from the stage's edge, the drag hint clear of the canvas", async () => {
  await openTool("ecommerce");
  const EC = WS("ecommerce");
  await app.until(`return document.querySelector(${js(`${EC} .studio-hint:not([hidden])`)})`, "the drag hint");
  const stage = await rectOf(`${EC} [data-testid="studio-stage"]`);
  const size = await rectOf(`${EC} [data-testid="studio-size"]`);
  assert.ok(size.left - stage.left >= 8, `the size label ${size.left - stage.left} px from the stage's edge`);
  // The canvas and its one-pixel border and shadow against the hint's text.
  const canvas = await rectOf(`${EC} [data-testid="studio-canvas"]`);
  const hint = await rectOf(`${EC} .studio-hint`);
  const apart = hint.top >= canvas.bottom + 2 || hint.bottom <= canvas.top - 2 || hint.left >= canvas.right + 2 || hint.right <= canvas.left - 2;
  assert.ok(apart, `the hint ${js(hint)} on the canvas ${js(canvas)}`);
}]);

tests.push(["upscale: in German the preview size at 4× breaks at its arrow, never inside a size", async () => {
  await chooseLanguage("de");
  await openTool("upscale");
  const UP = WS("upscale");
  await app.click(`${UP} .compare-rail-cell:nth-child(2) .item-card`);
  await app.click(`${UP} [role=radio][data-value="4x"]`);
  await app.until(`return document.querySelector(${js(`${UP} [data-testid="upscale-preview-dims"]`)})?.textContent.includes("5120 × 4096")`, "the 4× size");
  const broken = (await app.eval(LAYOUT_PROBLEMS, `${UP} [data-testid="inspector"]`)).filter((p) => p.startsWith("broken"));
  await app.click(`${UP} [role=radio][data-value="2x"]`);
  await chooseLanguage("en");
  assert.deepEqual(broken, []);
}]);
return tests;
}
