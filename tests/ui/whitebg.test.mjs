// The white-background workspace without a model (auto cutout off, so the subject is the PNG's own
// transparency): the live studio canvas against the exported file, moving the product with centre
// snapping and "Apply to all", and the stage without a GPU.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";

const WS = `section.workspace[data-tool="ecommerce"]`;
const CANVAS = `${WS} [data-testid="studio-canvas"]`;
const js = JSON.stringify;
let app;
let pictures;

const python = (code, ...args) => execFileSync("/usr/bin/python3", ["-c", code, ...args]).toString().trim();
// A green block of 200 × 100 on a transparent 600 × 400 canvas.
const DRAW = `import sys
from PIL import Image
im = Image.new("RGBA", (600, 400), (0, 0, 0, 0)); im.paste((20, 160, 60, 255), (100, 100, 300, 200)); im.save(sys.argv[1])`;
// Normalised probes: above the product, right of its top corner (in the default light's shadow), far away.
const PROBES = [
  [600 / 1200, 362 / 1200],
  [1062 / 1200, 380 / 1200],
  [100 / 1200, 1100 / 1200],
];
// The subject's box (green over grey) and the red level at the probes, of RGBA rows w × h.
const MEASURE = `const box = [Infinity, Infinity, -1, -1];
  for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) {
    const i = (y * w + x) * 4;
    if (px[i + 1] - px[i] > 60) { box[0] = Math.min(box[0], x); box[1] = Math.min(box[1], y); box[2] = Math.max(box[2], x); box[3] = Math.max(box[3], y); }
  }
  const probes = ${js(PROBES)}.map(([u, v]) => px[(Math.floor(v * h) * w + Math.floor(u * w)) * 4]);`;

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  pictures = join(app.home, "Pictures");
  mkdirSync(pictures, { recursive: true });
  for (const name of ["a", "b"]) python(DRAW, join(pictures, `${name}.png`));
});

after(() => app?.stop());

const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
const toast = (text) => app.until(`return ${FRESH}.find((t) => t.startsWith(${js(text)}))`, `the toast "${text}"`, 60000);
const dismissToasts = () => app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`);
const drawn = (renderer) => app.until(`const c = document.querySelector(${js(CANVAS)}); return c?.dataset.drawn === "true" && c.dataset.renderer === ${js(renderer)}`,
  `the stage drawn (${renderer})`, 20000);
const pointer = (actions) => app.wd("POST", app.s("/actions"), { actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }] });
const productCentre = () => app.eval(`const r = document.querySelector(${js(`${WS} [data-testid="studio-product"]`)}).getBoundingClientRect();
  return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]`);

test("with auto cutout off no model is needed, and the live canvas is what the export writes", async () => {
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="ecommerce"] .tool-card-open`);
  await app.until(`return document.querySelector(".model-prompt")`, "the download prompt");
  await app.eval(`[...document.querySelectorAll(".model-prompt .modal-actions .button")].find((b) => b.textContent === "Later").click()`);
  await app.until(`return !document.querySelector(".model-prompt")`, "the prompt closed");
  await dismissToasts();
  await app.shell("test.drop", { paths: [join(pictures, "a.png")], phase: "drop" });
  assert.equal(await toast("Added"), "Added 1 image");
  await app.until(`return document.querySelector(${js(`${WS} [data-action="download-model"]`)})`, "the model's download on the stage");
  await app.click(`${WS} #white-bg-auto-cutout`);
  assert.equal(await app.text(`${WS} [data-testid="model-row"] .badge`), "Not needed");
  await app.click(`${WS} .inspector .segment[data-value="flatLay"]`);
  await app.click(`${WS} .inspector .segment[data-value="png"]`);
  await drawn("gpu");
  await app.eval(`await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))`);
  const live = await app.eval(`const c = document.querySelector(${js(`${WS} [data-testid="live-canvas"]`)});
    const w = c.width, h = c.height, copy = document.createElement("canvas");
    copy.width = w; copy.height = h;
    const g = copy.getContext("2d"); g.drawImage(c, 0, 0);
    const px = g.getImageData(0, 0, w, h).data;
    ${MEASURE}
    return { w, h, box, probes };`);
  await dismissToasts();
  await app.click(`${WS} [data-action="run"]`);
  assert.equal(await toast("Exported"), "Exported 1 white-background image");
  // The same measure of the written file.
  const exported = JSON.parse(python(`import sys, json
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB"); w, h = im.size; px = im.load()
xs, ys = [], []
for y in range(h):
    for x in range(w):
        r, g, b = px[x, y]
        if g - r > 60: xs.append(x); ys.append(y)
probes = [px[int(u * w), int(v * h)][0] for u, v in json.loads(sys.argv[2])]
print(json.dumps({"w": w, "h": h, "box": [min(xs), min(ys), max(xs), max(ys)], "probes": probes}))`, join(pictures, "a-whitebg.png"), js(PROBES)));
  assert.deepEqual([exported.w, exported.h], [1200, 1200]);
  assert.deepEqual(exported.box, [144, 372, 1055, 827]);  // 912 × 456, centred
  // The same rectangle on the live canvas, to within a pixel of its own size.
  exported.box.forEach((edge, i) => {
    const scaled = ((edge + (i >= 2 ? 1 : 0)) * live.w) / 1200 - (i >= 2 ? 1 : 0);
    assert.ok(Math.abs(live.box[i] - scaled) <= 1, `edge ${i}: live ${live.box[i]}, export ${scaled.toFixed(2)}`);
  });
  assert.ok(exported.probes[0] < 250 && exported.probes[1] < 250, `the export's shadow: ${exported.probes}`);
  assert.equal(exported.probes[2], 255);
  live.probes.forEach((level, i) => assert.ok(Math.abs(level - exported.probes[i]) <= 6, `probe ${i}: live ${level}, export ${exported.probes[i]}`));
});

test("dragging snaps to the centre with its guide, and Apply to all frames every image alike", async () => {
  await dismissToasts();
  await app.shell("test.drop", { paths: [join(pictures, "b.png")], phase: "drop" });
  assert.equal(await toast("Added"), "Added 1 image");
  const [x, y] = await productCentre();
  await pointer([{ type: "pointerMove", x, y }, { type: "pointerDown", button: 0 }, { type: "pause", duration: 50 },
    { type: "pointerMove", x: x + 60, y, duration: 100 }, { type: "pointerMove", x: x + 3, y: y + 2, duration: 100 }]);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="guide-x"]`)}) && document.querySelector(${js(`${WS} [data-testid="guide-y"]`)})`,
    "both centre guides");
  await pointer([{ type: "pointerMove", x: x + 80, y, duration: 100 }, { type: "pointerUp", button: 0 }]);
  assert.equal(await app.eval(`return document.querySelector(${js(`${WS} [data-testid="guide-x"]`)})`), null);
  await dismissToasts();
  await app.click(`${WS} [data-action="apply-all"]`);
  assert.equal(await toast("Applied"), "Applied size & position to all images");
  // The other image takes the same offset: its product sits where the first one's does.
  const moved = await productCentre();
  await app.eval(`document.querySelectorAll(${js(`${WS} [data-testid="compare-rail"] .item-card`)})[1].click()`);
  await app.until(`return document.querySelector(${js(CANVAS)})?.dataset.drawn === "true"`, "the second image drawn", 20000);
  assert.deepEqual(await productCentre(), moved);
  await app.click(`${WS} [data-action="center"]`);
  assert.deepEqual(await productCentre(), [x, y]);
});

test("without a GPU the stage places the cut-out picture with a CSS shadow", async () => {
  await app.eval(`const own = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) { return kind === "webgl2" ? null : own.call(this, kind, ...rest); }`);
  // Leaving the canvas layout and coming back makes a new stage.
  await app.click(`${WS} .view-header-actions .segment[data-value="grid"]`);
  await app.click(`${WS} .view-header-actions .segment[data-value="canvas"]`);
  await drawn("fallback");
  const picture = await app.eval(`const img = document.querySelector(${js(`${WS} [data-testid="fallback-image"]`)});
    return [img.style.left, img.style.width, img.style.filter]`);
  assert.deepEqual(picture, ["12%", "76%", "drop-shadow(rgba(0, 0, 0, 0.24) 0px 14px 18px)"]);
});
