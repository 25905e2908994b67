// What the window's controls say: a failing probe on a drop toasts instead of failing silently,
// and in German on Linux every shortcut in a tooltip names the German keys (through the shared
// label and through the texts' own "⌘" alike) while zoom, move and rail scroll buttons carry
// words, not glyphs.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { installFixtureModel, startApp } from "./harness.mjs";
import { writeGif } from "../../ui/tests/gifWriter.mjs";

const js = JSON.stringify;
let app;
let pictures;

const python = (code, ...args) => execFileSync("/usr/bin/python3", ["-c", code, ...args]).toString().trim();

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  pictures = join(app.home, "Pictures");
  mkdirSync(pictures, { recursive: true });
  python("import sys; from PIL import Image; Image.new('RGB', (320, 240), (128, 128, 128)).save(sys.argv[1])", join(pictures, "plain.png"));
  const frames = Array.from({ length: 2 }, (_, i) => ({ width: 20, height: 10, delay: 10, indices: new Array(200).fill(i) }));
  writeFileSync(join(pictures, "wave.gif"), writeGif({ width: 20, height: 10, loop: 0, frames }));
  mkdirSync(join(pictures, "many"));
  python(`import sys, os; from PIL import Image
for i in range(14): Image.new('RGB', (40, 30), (i * 18, 90, 160)).save(os.path.join(sys.argv[1], f"{i:02}.png"))`, join(pictures, "many"));
  installFixtureModel(app.home, "lama-fp16w.onnx");
});

after(() => app?.stop());

const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
const toast = (text) => app.until(`return ${FRESH}.find((t) => t.startsWith(${js(text)}))`, `the toast "${text}"`, 60000);
const dismissToasts = () => app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`);
const attribute = (css, name) => app.until(`return document.querySelector(${js(css)})?.getAttribute(${js(name)})`, `${name} of ${css}`);

async function openTool(tool) {
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="${tool}"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`section.workspace[data-tool="${tool}"]:not([hidden])`)})`, tool);
}

// A tooltip as keyboard focus opens it.
async function tooltipOf(css) {
  await app.until(`return document.querySelector(${js(css)})?.disabled === false`, `${css} enabled`, 60000);
  await app.eval(`document.querySelector(${js(css)}).focus()`);
  const text = await app.until(`return document.querySelector(".tooltip [role=tooltip]")?.textContent`, `the tooltip of ${css}`);
  await app.eval(`document.querySelector(${js(css)}).blur()`);
  await app.until(`return !document.querySelector(".tooltip")`, "the tooltip closed");
  return text;
}

test("a probe that fails on a drop in crop and watermark says it could not open the image", async () => {
  // The back end refuses a path with a NUL in it, so the probe fails as a whole.
  for (const tool of ["crop", "watermark"]) {
    await openTool(tool);
    await dismissToasts();
    await app.shell("event.emit", { event: "velmora://drag-drop", payload: { paths: [join(pictures, "bad\u0000.png")] } });
    assert.match(await toast("Failed to open the image"), /NUL/, tool);
    assert.equal(await app.eval(`return document.querySelectorAll(${js(`section.workspace[data-tool="${tool}"] .item-card`)}).length`), 0);
  }
});

test("German on Linux: shortcuts name the German keys; zoom, move and scroll buttons are named in words", async () => {
  await app.click("#rail-settings");
  await app.click("#settings-language");
  await app.click(`.select-item[data-value="de"]`);
  await app.until(`return document.documentElement.dataset.locale === "de"`, "German");
  await app.eval(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))`);
  await app.until(`return !document.querySelector("[role=dialog]")`, "dialogs closed");

  await openTool("gif-editor");
  const GIF = `section.workspace[data-tool="gif-editor"]`;
  await app.shell("test.drop", { paths: [join(pictures, "wave.gif")], phase: "drop" });
  assert.match(await attribute(`${GIF} [data-action="undo"]`, "title"), / \(Strg\+Z\)$/);
  assert.match(await attribute(`${GIF} [data-action="redo"]`, "title"), / \(Strg\+Umschalt\+Z\)$/);

  await openTool("face-mosaic");
  const FM = `section.workspace[data-tool="face-mosaic"]`;
  await app.shell("test.drop", { paths: [join(pictures, "plain.png")], phase: "drop" });
  assert.match(await attribute(`${FM} [data-action="copy"]`, "title"), / \(Strg\+C\)$/);
  for (const [action, name] of [["zoom-out", "Verkleinern"], ["zoom-in", "Vergrößern"]]) {
    const css = `${FM} [data-action="${action}"]`;
    assert.deepEqual([await attribute(css, "aria-label"), await attribute(css, "title")], [name, name]);
  }

  await openTool("pipeline");
  const PL = `section.workspace[data-tool="pipeline"]`;
  for (const type of ["rotate", "watermark"]) {
    await app.click(`${PL} [data-action="add-step"]`);
    await app.click(`${PL} [data-add="${type}"]`);
  }
  for (const name of ["Nach oben verschieben", "Nach unten verschieben"]) {
    const css = `${PL} [data-step-type="watermark"] button[aria-label="${name}"]`;
    assert.equal(await attribute(css, "title"), name);
  }

  // A rail longer than the window gets its scroll button, named.
  await openTool("compress");
  const CO = `section.workspace[data-tool="compress"]`;
  await app.shell("test.queue_dialog", { answer: join(pictures, "many") });
  await app.click(`${CO} [data-action="pick-folder"]`);
  const right = `${CO} .rail-scroll.is-right`;
  assert.deepEqual([await attribute(right, "aria-label"), await attribute(right, "title")], ["Nach rechts scrollen", "Nach rechts scrollen"]);

  // The eraser's copy and export texts carry the shortcut themselves.
  await openTool("eraser");
  const ER = `section.workspace[data-tool="eraser"]`;
  await app.shell("test.drop", { paths: [join(pictures, "plain.png")], phase: "drop" });
  assert.equal(await tooltipOf(`${ER} [data-action="copy"]`), "Bild in die Zwischenablage kopieren (Strg+C)");
  assert.equal(await tooltipOf(`${ER} [data-action="export"]`), "Bild exportieren (Strg+Eingabe)");
});
