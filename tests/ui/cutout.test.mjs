// The Freeform Cutout screen with the generated SAM and matting models
// (tests/fixtures/models/generate.py): the fixture decoder's best candidate for a prompt at the
// image's corner is positive exactly on white, so a click there selects the white square in the
// top-left of a black photo. Hovers come in bursts and go out once per quiet period; export
// writes "<base>_cutout.png" next to the source.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { installFixtureModel, startApp } from "./harness.mjs";
import { stagePointer } from "./stage.mjs";

const WS = `section.workspace[data-tool="cutout"]`;
const js = JSON.stringify;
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
a = np.zeros((120, 160, 3), np.uint8); a[:60, :80] = 255; Image.fromarray(a).save(sys.argv[1])`, src);
});

const MODELS = ["sam2.1-hiera-small-encoder-fp16.onnx", "sam2.1-hiera-small-decoder.onnx", "vitmatte-small-distinctions-646-fp16.onnx"];
const later = () =>
  app.eval(`const b = [...document.querySelectorAll(".model-prompt .modal-actions .button")].find((b) => b.textContent === "Later");
    if (b) b.click(); return !!b`);

test("without its models a dropped picture shows at once at its size; the models installed, it is prepared", async () => {
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="cutout"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(WS)})?.hidden === false`, "the cutout screen");
  await later();
  await app.shell("test.drop", { paths: [src], phase: "drop" });
  await app.until(`return document.querySelector(".model-prompt")`, "the download prompt");
  await later();
  await app.until(`return !!document.querySelector(${js(`${WS} [data-testid="stage-image"]`)})`, "the picture on the stage");
  assert.match(await app.text(`${WS} .view-header-meta.is-mono`, { until: (t) => t.includes("160") }), /^160\D+120/);
  assert.notEqual(await app.eval(`return document.querySelector(${js(`${WS} [data-testid="cutout-status"]`)}).textContent`), "Ready");
  for (const model of MODELS) installFixtureModel(app.home, model);
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="cutout"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="cutout-status"]`)})?.textContent === "Ready"`, "prepared once the models are in", 60000);
});

after(() => app?.stop());

const drawn = () => app.eval(`return document.querySelector(${js(`${WS} [data-testid="cutout-mask"]`)})?.dataset.drawn ?? ""`);
const pointer = (moves) => stagePointer(app, WS, moves);

test("a burst of hovers sends one preview request, for the newest position", async () => {
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="cutout"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(WS)})?.hidden === false`, "the cutout screen");
  await app.shell("test.drop", { paths: [src], phase: "drop" });
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="cutout-status"]`)})?.textContent === "Ready"
    && !!document.querySelector(${js(`${WS} [data-testid="stage-image"]`)})`, "Ready on the stage", 60000);
  await pointer([...Array.from({ length: 8 }, (_, i) => ["pointermove", 100 - 12 * i, 90 - 11 * i, 0]), ["pointermove", -4, -4, 0]]);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="cutout-mask"]`)})?.dataset.drawn === "none+hover"`, "the hover tint");
  const sent = await app.eval(`const ws = document.querySelector(${js(WS)}); return [ws.dataset.hoverRequests, ws.dataset.hoverAt]`);
  assert.deepEqual(sent, ["1", "0,0"]); // one request, for the last position clamped into the image
  await pointer([["pointerout", 200, 200, 0]]);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="cutout-mask"]`)})?.dataset.drawn === "none"`, "the hover tint gone");
});

test("a click selects the square and tints it", async () => {
  assert.equal(await drawn(), "none");
  await pointer([["pointerdown", -2, -2, 1], ["pointerup", -2, -2, 0]]);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="cutout-mask"]`)})?.dataset.drawn === "mask"`, "the selection tint");
  await app.until(`return !!document.querySelector(${js(`${WS} [data-testid="cutout-refined"]`)})`, "the refined result", 30000);
  assert.equal(await app.eval(`return document.querySelectorAll(${js(`${WS} [data-testid="cutout-point"]`)}).length`), 1);
});

test("export writes the cutout next to the source", async () => {
  await app.until(`return document.querySelector(${js(`${WS} [data-action="export"]`)})?.disabled === false`, "export enabled");
  await app.click(`${WS} [data-action="export"]`);
  await app.until(`return [...document.querySelectorAll("[data-sonner-toast]")].some((t) => t.textContent.startsWith("Cutout exported"))`, "the export toast", 30000);
  const out = join(app.home, "Pictures", "photo_cutout.png");
  const alpha = python(`import sys, json; from PIL import Image
im = Image.open(sys.argv[1]).convert("RGBA"); print(json.dumps([im.size, im.getpixel((20, 20))[3], im.getpixel((140, 100))[3]]))`, out);
  assert.deepEqual(JSON.parse(alpha), [[160, 120], 255, 0]);
});

const layerTransform = (pane) =>
  app.eval(
    `return document.querySelector(${js(`${WS} ${pane} .editing-stage-layer`)}).style.transform`,
  );
// The pan of a layer's transform; the style writes "translate(0px)" when y is 0.
const translation = (transform) => {
  const [, x, y] = transform.match(/^translate\((-?[\d.e+-]+)px(?:, (-?[\d.e+-]+)px)?\)/);
  return [Number(x), Number(y ?? 0)];
};
const markerSize = () =>
  app.eval(
    `const r = document.querySelector(${js(`${WS} [data-testid="cutout-point"]`)}).getBoundingClientRect(); return [r.width, r.height]`,
  );
const onResult = (type, init) =>
  app.eval(
    `const pane = document.querySelector(${js(`${WS} [data-testid="cutout-result"]`)}); const r = pane.getBoundingClientRect();
     const at = { bubbles: true, cancelable: true, clientX: r.left + r.width / 2, clientY: r.top + r.height / 2 };
     const init = ${js(init)}; init.clientX = at.clientX + (init.dx ?? 0); init.clientY = at.clientY + (init.dy ?? 0);
     pane.dispatchEvent(${js(type)} === "wheel" ? new WheelEvent("wheel", { ...at, ...init }) : new PointerEvent(${js(type)}, { ...at, pointerId: 4, pointerType: "mouse", ...init }));`,
  );

test("the wheel and a middle-button drag over the result pane drive the shared view, markers keep their size", async () => {
  const before = await markerSize();
  await onResult("wheel", { deltaY: -300 });
  await app.until(
    `return Number(document.querySelector(${js(`${WS} [data-testid="editing-stage"]`)}).dataset.zoom) > 1.5`,
    "zoomed in",
  );
  const zoomed = await layerTransform(".cutout-pane");
  assert.doesNotMatch(zoomed, /scale\(1\)/);
  assert.equal(await layerTransform(`[data-testid="cutout-result"]`), zoomed);
  const [w, h] = await markerSize();
  assert.ok(
    Math.abs(w - before[0]) < 0.5 && Math.abs(h - before[1]) < 0.5,
    `marker ${w}×${h}, was ${before}`,
  );

  const pan = translation;
  const [x0, y0] = pan(zoomed);
  await onResult("pointerdown", { button: 1, buttons: 4 });
  await onResult("pointermove", { button: -1, buttons: 4, dx: 30, dy: -20 });
  await onResult("pointerup", { button: 1, buttons: 0, dx: 30, dy: -20 });
  const panned = await layerTransform(".cutout-pane");
  const [x1, y1] = pan(panned);
  assert.ok(Math.abs(x1 - x0 - 30) < 0.01 && Math.abs(y1 - y0 + 20) < 0.01, `${zoomed} → ${panned}`);
  assert.equal(await layerTransform(`[data-testid="cutout-result"]`), panned);
});

test("a brush stroke on the result pane is drawn over both panes with the cursor echoed; the pan stops at half the image, the wheel zooms about the centre", async () => {
  await app.click(`${WS} [data-tool-mode="keep"]`);
  const brushes = () =>
    app.eval(`return [".cutout-pane", ${js(`[data-testid="cutout-result"]`)}].map((pane) => {
      const b = document.querySelector(${js(WS)} + " " + pane + " > .editing-stage-brush");
      return b ? [b.style.display, b.classList.contains("is-echo")] : null; })`);
  // Inked pixels of the live stroke canvas in each pane.
  const INKED = `return [".cutout-pane", ${js(`[data-testid="cutout-result"]`)}].map((pane) => {
      const c = document.querySelector(${js(WS)} + " " + pane + " .cutout-overlay > canvas:not(.cutout-mask)");
      const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let n = 0; for (let i = 3; i < d.length; i += 4) n += d[i] > 0; return n; })`;
  await onResult("pointermove", { buttons: 0, dx: 10, dy: 5 });
  assert.deepEqual(await brushes(), [["block", true], ["block", false]], "solid where the pointer is, dashed on the original");
  await onResult("pointerdown", { button: 0, buttons: 1, dx: -20 });
  await onResult("pointermove", { button: -1, buttons: 1, dx: 20 });
  // The panes redraw on the page's next render, not within the pointer events' own turn.
  await app.until(`const [l, r] = (() => { ${INKED} })(); return l > 0 && r > 0`, "the live stroke on both panes");
  await onResult("pointerup", { button: 0, buttons: 0, dx: 20 });
  await app.until(`const [l, r] = (() => { ${INKED} })(); return l === 0 && r === 0`, "the live stroke cleared once committed");

  const pan = async () => translation(await layerTransform(".cutout-pane"));
  const drawnWidth = () => app.eval(`return document.querySelector(${js(`${WS} [data-testid="stage-image"]`)}).getBoundingClientRect().width`);
  await onResult("pointerdown", { button: 1, buttons: 4 });
  await onResult("pointermove", { button: -1, buttons: 4, dx: 5000, dy: 0 });
  await onResult("pointerup", { button: 1, buttons: 0, dx: 5000 });
  assert.ok(Math.abs((await pan())[0] - (await drawnWidth()) / 2) < 0.5, "held at half the drawn width");

  await app.click(`${WS} [data-action="zoom-reset"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="editing-stage"]`)}).dataset.zoom === "1.000"`, "the view reset");
  await onResult("wheel", { deltaY: -300, dx: 120, dy: 60 });
  await app.until(`return Number(document.querySelector(${js(`${WS} [data-testid="editing-stage"]`)}).dataset.zoom) > 1.5`, "zoomed in");
  assert.deepEqual(await pan(), [0, 0], "about the centre, wherever the pointer is");
  await app.click(`${WS} [data-tool-mode="ai"]`);
});

test("zoomed in on a large image, a full-scale tile of the visible part covers the base preview", async () => {
  const big = join(app.home, "Pictures", "large.png");
  python(`import sys, numpy as np; from PIL import Image
a = np.zeros((2000, 3000, 3), np.uint8); a[:1000, :1500] = 255; Image.fromarray(a).save(sys.argv[1])`, big);
  await app.shell("test.drop", { paths: [big], phase: "drop" });
  // The earlier image says "Ready" too until the new one replaces it: wait for this one, drawn.
  await app.until(
    `return document.querySelector(${js(`${WS} .eraser-name`)})?.textContent === "large.png"
      && document.querySelector(${js(`${WS} [data-testid="cutout-status"]`)})?.textContent === "Ready"
      && !!document.querySelector(${js(`${WS} [data-testid="stage-image"]`)})`,
    "large.png ready on the stage",
    60000,
  );
  await app.eval(
    `const img = document.querySelector(${js(`${WS} [data-testid="stage-image"]`)}).getBoundingClientRect();
     const stage = document.querySelector(${js(`${WS} [data-testid="editing-stage"]`)});
     for (const [type, buttons] of [["pointerdown", 1], ["pointerup", 0]])
       stage.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 5, pointerType: "mouse", isPrimary: true, button: 0, buttons, clientX: img.left + 1, clientY: img.top + 1 }));`,
  );
  await app.until(`return !!document.querySelector(${js(`${WS} [data-testid="cutout-refined"]`)})`, "the base preview", 60000);
  assert.equal(await app.eval(`return document.querySelectorAll(${js(`${WS} [data-testid="cutout-tile"]`)}).length`), 0);
  await onResult("wheel", { deltaY: -600 });
  await onResult("wheel", { deltaY: -600 });
  await app.until(`return !!document.querySelector(${js(`${WS} [data-testid="cutout-tile"]`)})?.complete`, "the detail tile", 60000);
  await app.until(
    `return (document.querySelector(${js(`${WS} [data-testid="cutout-refined"]`)}).style.clipPath || "").startsWith("polygon(evenodd")`,
    "the base preview cut away under the tile",
  );
});
