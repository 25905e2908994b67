// The Freeform Cutout screen once its selection holds nothing: the fixture decoder selects the
// white square in the top-left of a black photo for a click at the corner; one wide erase stroke
// then takes it all away. Export and Copy must be off, and the result pane must say so in words
// that are laid out inside it.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { installFixtureModel, startApp } from "./harness.mjs";
import { stagePointer } from "./stage.mjs";

const WS = `section.workspace[data-tool="cutout"]`;
const js = JSON.stringify;
const MODELS = ["sam2.1-hiera-small-encoder-fp16.onnx", "sam2.1-hiera-small-decoder.onnx", "vitmatte-small-distinctions-646-fp16.onnx"];
let app;
let src;

before(async () => {
  app = await startApp({ prepare: (home) => MODELS.forEach((model) => installFixtureModel(home, model)) });
  const pictures = join(app.home, "Pictures");
  mkdirSync(pictures, { recursive: true });
  src = join(pictures, "photo.png");
  execFileSync("/usr/bin/python3", [
    "-c",
    `import sys, numpy as np; from PIL import Image
a = np.zeros((120, 160, 3), np.uint8); a[:60, :80] = 255; Image.fromarray(a).save(sys.argv[1])`,
    src,
  ]);
});
after(() => app?.stop());

const pointer = (moves) => stagePointer(app, WS, moves);

const buttons = () =>
  app.eval(`return ["export", "copy"].map((a) => document.querySelector(${js(WS)} + ' [data-action="' + a + '"]')?.disabled)`);

// The result pane's word with its box and the pane's, measured.
const hint = () =>
  app.eval(`const pane = document.querySelector(${js(`${WS} [data-testid="cutout-result"]`)});
    const hint = pane.querySelector(".cutout-result-hint");
    if (!hint) return null;
    const p = pane.getBoundingClientRect(), h = hint.getBoundingClientRect();
    return { text: hint.textContent, inside: h.width > 0 && h.height > 0 && h.left >= p.left && h.right <= p.right && h.top >= p.top && h.bottom <= p.bottom,
      shown: getComputedStyle(hint).visibility !== "hidden" && getComputedStyle(hint).opacity !== "0" };`);

test("a selection erased to nothing turns Export and Copy off and says nothing is selected", async () => {
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  await app.click(`.tool-card[data-tool="cutout"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(WS)})?.hidden === false`, "the cutout screen");
  await app.shell("test.drop", { paths: [src], phase: "drop" });
  await app.until(
    `return document.querySelector(${js(`${WS} [data-testid="cutout-status"]`)})?.textContent === "Ready"
      && !!document.querySelector(${js(`${WS} [data-testid="stage-image"]`)})`,
    "Ready on the stage",
    60000,
  );
  const empty = await hint();
  assert.equal(empty?.text, "Click or drag on the left image to select subject");
  await pointer([["pointerdown", -2, -2, 1], ["pointerup", -2, -2, 0]]);
  await app.until(`return document.querySelector(${js(`${WS} [data-action="export"]`)})?.disabled === false`, "export enabled", 30000);
  assert.equal(await hint(), null);

  await app.pageKeys("e");
  for (let i = 0; i < 24; ++i) await app.pageKeys("]"); // the widest brush covers the whole picture
  await pointer([["pointerdown", 0, 60, 1], ["pointermove", 80, 60, 1], ["pointermove", 160, 60, 1], ["pointerup", 160, 60, 0]]);
  await app.until(`return document.querySelector(${js(`${WS} [data-action="export"]`)})?.disabled === true`, "export disabled", 30000);
  assert.deepEqual(await buttons(), [true, true]);
  await app.until(`return !!document.querySelector(${js(`${WS} .cutout-result-hint`)})`, "the result pane's word", 30000);
  const said = await hint();
  assert.equal(said.text, "Nothing is selected");
  assert.ok(said.inside && said.shown, JSON.stringify(said));
  // The refinement that follows the edit must not bring the old cut-out back.
  await new Promise((resolve) => setTimeout(resolve, 1500));
  assert.deepEqual(await buttons(), [true, true]);
  assert.equal((await hint())?.text, "Nothing is selected");
});
