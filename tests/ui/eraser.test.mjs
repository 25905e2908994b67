// The AI Eraser screen with the generated inpainting model (tests/fixtures/models/generate.py),
// which fills the painted pixels with mid grey: three quick strokes go out as one erase, undo and
// redo swap the preview, and the exported PNG differs from the source only where it was painted.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { installFixtureModel, startApp } from "./harness.mjs";

const WS = `section.workspace[data-tool="eraser"]`;
const js = JSON.stringify;
const STROKES = [[60, 60], [200, 150], [330, 240]]; // each painted 15 px to the right
let app;
let src;

const python = (code, ...args) => execFileSync("/usr/bin/python3", ["-c", code, ...args]).toString().trim();

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  const pictures = join(app.home, "Pictures");
  mkdirSync(pictures, { recursive: true });
  src = join(pictures, "photo.png");
  python(`import sys, numpy as np; from PIL import Image
Image.fromarray(np.random.default_rng(5).integers(0, 256, (300, 400, 3), dtype=np.uint8)).save(sys.argv[1])`, src);
  installFixtureModel(app.home, "lama-fp16w.onnx");
});

after(() => app?.stop());

const status = () => app.eval(`return document.querySelector(${js(`${WS} [data-testid="eraser-status"]`)})?.textContent ?? ""`);
const untilStatus = (text) => app.until(`return document.querySelector(${js(`${WS} [data-testid="eraser-status"]`)})?.textContent === ${js(text)}`, `the status "${text}"`, 60000);
const shown = () => app.eval(`return document.querySelector(${js(`${WS} [data-testid="stage-image"]`)}).getAttribute("src")`);

test("three strokes within 320 ms are erased in one request", async () => {
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="eraser"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(WS)})?.hidden === false`, "the eraser screen");
  await app.shell("test.drop", { paths: [src], phase: "drop" });
  await untilStatus("Ready");
  await app.until(`return !!document.querySelector(${js(`${WS} [data-testid="stage-image"]`)})`, "the image on the stage");
  const painted = await app.eval(
    `const img = document.querySelector(${js(`${WS} [data-testid="stage-image"]`)}).getBoundingClientRect();
     const stage = document.querySelector(${js(`${WS} [data-testid="editing-stage"]`)});
     const at = (x, y) => ({ clientX: img.left + (x * img.width) / 400, clientY: img.top + (y * img.height) / 300 });
     const fire = (type, p) => stage.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 7,
       pointerType: "mouse", isPrimary: true, button: 0, buttons: type === "pointerup" ? 0 : 1, ...p }));
     for (const [x, y] of ${js(STROKES)}) {
       fire("pointerdown", at(x, y));
       for (let dx = 3; dx <= 15; dx += 3) fire("pointermove", at(x + dx, y));
       fire("pointerup", at(x + 15, y));
     }
     await new Promise((r) => requestAnimationFrame(r));
     return document.querySelector(${js(`${WS} [data-testid="eraser-mask"]`)}).dataset.strokes;`,
  );
  // All three wait for the timer, which a frame on a busy machine may outlast: then none is left.
  assert.ok(["3", "0"].includes(painted), `pending strokes: ${painted}`);
  await untilStatus("1 edit");
  // One request took all three: nothing is left pending and no second edit follows.
  assert.equal(await app.eval(`return document.querySelector(${js(`${WS} [data-testid="eraser-mask"]`)}).dataset.strokes`), "0");
  await app.until(`return /eraser-1-1\\.png/.test(document.querySelector(${js(`${WS} [data-testid="stage-image"]`)}).getAttribute("src"))`, "the first preview");
  assert.equal(await status(), "1 edit");
});

test("undo shows the original again and redo the erased image", async () => {
  await app.click(`${WS} [data-action="undo"]`);
  await untilStatus("Ready");
  await app.until(`return !/eraser-1-/.test(document.querySelector(${js(`${WS} [data-testid="stage-image"]`)}).getAttribute("src"))`, "the original shown");
  assert.match(await shown(), /photo\.png/);
  await app.click(`${WS} [data-action="redo"]`);
  await untilStatus("1 edit");
  await app.until(`return /eraser-1-2\\.png/.test(document.querySelector(${js(`${WS} [data-testid="stage-image"]`)}).getAttribute("src"))`, "the redone preview");
});

test("the exported PNG is the source outside the painted strokes", async () => {
  await app.click(`${WS} [data-action="export"]`);
  await app.until(`return [...document.querySelectorAll("[data-sonner-toast]")].some((t) => t.textContent.startsWith("Image exported"))`, "the export toast");
  const out = join(app.home, "Pictures", "photo_erased.png");
  const report = python(`import sys, json, numpy as np; from PIL import Image
a = np.asarray(Image.open(sys.argv[1]).convert("RGB")).astype(int); b = np.asarray(Image.open(sys.argv[2]).convert("RGB")).astype(int)
strokes = json.loads(sys.argv[3]); near = np.zeros(a.shape[:2], bool)
for x, y in strokes: near[max(0, y - 60):y + 60, max(0, x - 60):x + 75] = True
print(json.dumps({"size": list(b.shape), "outside": bool((a[~near] == b[~near]).all()),
                  "filled": [b[y, x + 7].tolist() for x, y in strokes]}))`, src, out, js(STROKES));
  const { size, outside, filled } = JSON.parse(report);
  assert.deepEqual(size, [300, 400, 3]);
  assert.equal(outside, true);
  for (const pixel of filled) assert.deepEqual(pixel, [128, 128, 128]);
});
