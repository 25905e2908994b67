// The sticker-outline workspace on a transparent fixture prepared from its own alpha: the WebGL 2
// stage against the exported file, the forced 2D fall-back against the same file, and the dashed
// overlay drawn from the traced contour.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";

const WS = `section.workspace[data-tool="outline"]`;
const CANVAS = `${WS} [data-testid="outline-canvas"]`;
const js = JSON.stringify;
let app;
let pictures;

const python = (code, ...args) => execFileSync("/usr/bin/python3", ["-c", code, ...args]).toString().trim();
// A green block on a transparent 160 × 120 canvas.
const DRAW = `import sys
from PIL import Image
im = Image.new("RGBA", (160, 120), (0, 0, 0, 0)); im.paste((20, 160, 60, 255), (50, 35, 110, 85)); im.save(sys.argv[1])`;
// Compares a canvas snapshot (PNG data URL) with a file: the share of pixels whose premultiplied
// channels differ by more than 24, and how many pixels were compared.
const COMPARE = `import sys, base64, io
from PIL import Image
shot = Image.open(io.BytesIO(base64.b64decode(sys.argv[1].split(",", 1)[1]))).convert("RGBA")
ref = Image.open(sys.argv[2]).convert("RGBA")
assert shot.size == ref.size, (shot.size, ref.size)
mode = sys.argv[3]
# Premultiplied, so that the colour of a nearly transparent edge pixel weighs what it shows.
pm = lambda im: [(r * a // 255, g * a // 255, b * a // 255, a) for r, g, b, a in im.getdata()]
a, b = pm(shot), pm(ref)
if mode == "subject":  # only where the export shows the opaque subject
    pairs = [(p, q) for p, q in zip(a, b) if q[0] < 60 and q[1] > 120 and q[3] == 255]
else:
    pairs = list(zip(a, b))
bad = sum(1 for p, q in pairs if max(abs(x - y) for x, y in zip(p, q)) > 24)
print(f"{bad / max(len(pairs), 1):.4f} {len(pairs)}")`;

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  pictures = join(app.home, "Pictures");
  mkdirSync(pictures, { recursive: true });
  python(DRAW, join(pictures, "sticker.png"));
  copyFileSync(join(pictures, "sticker.png"), join(pictures, "second.png"));
});

after(() => app?.stop());

const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
const toast = (text) => app.until(`return ${FRESH}.find((t) => t.startsWith(${js(text)}))`, `the toast "${text}"`, 60000);
// The stage drawn at one canvas pixel per work pixel, read back as a PNG data URL.
const snapshot = () =>
  app.until(
    `const c = document.querySelector(${js(CANVAS)});
     if (!c || c.hidden || c.width < 2) return null;
     const copy = document.createElement("canvas"); copy.width = c.width; copy.height = c.height;
     copy.getContext("2d").drawImage(c, 0, 0); return copy.toDataURL("image/png");`,
    "the drawn stage",
    20000,
  );

test("the GPU stage draws what the export writes", async () => {
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="outline"] .tool-card-open`);
  // Opening the tool offers the cut-out model first; this test works without it.
  await app.until(`return document.querySelector(".model-prompt")`, "the download prompt");
  await app.eval(`[...document.querySelectorAll(".model-prompt .modal-actions .button")].find((b) => b.textContent === "Later").click()`);
  await app.until(`return !document.querySelector(".model-prompt")`, "the prompt closed");
  await app.until(`return document.querySelector(${js(`${WS} .intake-panel, ${WS} [data-testid="intake"]`)}) || document.querySelector(${js(WS)})?.textContent.includes("Choose images")`);
  await app.shell("test.drop", { paths: [join(pictures, "sticker.png")], phase: "drop" });
  assert.equal(await toast("Added"), "Added 1 image");
  // A transparent source offers its own alpha, which needs no model.
  await app.until(`return [...document.querySelectorAll(${js(`${WS} .inspector button`)})].find((b) => b.textContent === "Use source alpha")`);
  await app.eval(`[...document.querySelectorAll(${js(`${WS} .inspector button`)})].find((b) => b.textContent === "Use source alpha").click()`);
  // Without auto cutout the missing model is not needed, so the row offers no download.
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="model-row"]`)})?.textContent.includes("Not needed")`, "the model not needed");
  assert.equal(await app.eval(`return document.querySelector(${js(`${WS} [data-testid="model-row"] [data-action="download-model"]`)})`), null);
  await app.eval(`[...document.querySelectorAll(${js(`${WS} .outline-stage-zoom button`)})].find((b) => b.textContent === "1×").click()`);
  assert.equal(await app.until(`return document.querySelector(${js(CANVAS)})?.dataset.renderer`), "webgl2");
  const shot = await snapshot();
  // The shortcuts in the tooltips are this platform's.
  assert.equal(await app.eval(`return document.querySelector(${js(`${WS} [data-action="run"]`)}).title`), "Export (Ctrl+Enter)");
  assert.equal(await app.eval(`return document.querySelector(${js(`${WS} [data-action="copy"]`)}).title`), "Copy (Ctrl+C)");
  await app.click(`${WS} [data-action="run"]`);
  assert.equal(await toast("Exported"), "Exported 1 outlined image");
  // The footer sums what the done item weighed and took, its bar full.
  const footer = await app.until(`const f = document.querySelector(${js(`${WS} [data-testid="summary"]`)});
    return f && { sizes: f.querySelector(".summary-sizes").textContent, progress: f.querySelector("[role=progressbar]")?.getAttribute("aria-valuenow") }`);
  assert.match(footer.sizes, /^\S+ \S+ → \S+ \S+ · \d[\d.]* m?s$/);
  assert.equal(footer.progress, "100");
  // The card reads the source's pixel size against the sticker's, which the stage's caption shows too.
  const written = python(`import sys\nfrom PIL import Image\nprint("%d × %d" % Image.open(sys.argv[1]).size)`, join(pictures, "sticker-outline.png"));
  const line = await app.until(`return document.querySelector(${js(`${WS} .compare-rail [data-name="sticker.png"] [data-testid="size-line"]`)})?.textContent`);
  assert.match(line, new RegExp(`^160 × 120 → ${written} · \\d`));
  assert.ok(written !== "160 × 120");
  assert.ok((await app.text(`${WS} [data-testid="outline-caption"]`)).startsWith(written));
  const [share] = python(COMPARE, shot, join(pictures, "sticker-outline.png"), "all").split(" ");
  assert.ok(Number(share) < 0.03, `pixels off: ${share}`);
});

test("the 2D fall-back draws the subject alone", async () => {
  await app.eval(`window.__velmoraOutline2d = true`);
  await app.shell("test.drop", { paths: [join(pictures, "second.png")], phase: "drop" });
  await toast("Added");
  await app.click(`${WS} .compare-rail [data-name="second.png"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="outline-stage"]`)})?.dataset.name === "second.png"`);
  await app.eval(`[...document.querySelectorAll(${js(`${WS} .outline-stage-zoom button`)})].find((b) => b.textContent === "1×").click()`);
  assert.equal(await app.until(`return document.querySelector(${js(CANVAS)})?.dataset.renderer`), "2d");
  const shot = await snapshot();
  const [subject, count] = python(COMPARE, shot, join(pictures, "sticker-outline.png"), "subject").split(" ");
  assert.ok(Number(count) > 2000 && Number(subject) < 0.02, `subject pixels off: ${subject} of ${count}`);
  const [all] = python(COMPARE, shot, join(pictures, "sticker-outline.png"), "all").split(" ");
  assert.ok(Number(all) > 0.05, "no outline band without the GPU");
  // An image added to an exported list: the next export writes both again.
  await app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => (t.dataset.seen = "1"))`);
  await app.click(`${WS} [data-action="run"]`);
  assert.equal(await toast("Exported"), "Exported 2 outlined images");
});

test("the dashed style draws its dashes from the traced contour", async () => {
  await app.eval(`[...document.querySelectorAll(${js(`${WS} [data-preset="dashed"]`)})][0].click()`);
  const dashed = await app.until(
    `const c = document.querySelector(${js(`${WS} [data-testid="outline-dashes"]`)});
     if (!c || c.hidden || Number(c.dataset.loops) < 1) return null;
     const px = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
     let n = 0; for (let i = 3; i < px.length; i += 4) n += px[i] > 128;
     return n;`,
    "dashes on the overlay",
    20000,
  );
  assert.ok(dashed > 50, `dash pixels: ${dashed}`);
});

test("Reset brings back the default style and output quietly, keeping the save mode", async () => {
  await app.click(`#outline-save .segment[data-value="custom"]`);
  await app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => (t.dataset.seen = "1"))`);
  await app.click(`${WS} [data-action="reset"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-preset="classic"]`)}).classList.contains("is-active")`, "the classic style again");
  assert.equal(await app.eval(`return document.querySelector('#outline-save .segment[aria-checked="true"]').dataset.value`), "custom");
  await app.eval(`await new Promise((r) => setTimeout(r, 500))`);
  assert.deepEqual(await app.eval(`return ${FRESH}`), [], "no toast");
});

test("a zoomed stage pans by dragging and by the wheel, Control with the wheel zooms, Fit centres again", async () => {
  const STAGE = `${WS} [data-testid="outline-stage"]`;
  const zoomButton = (label) => app.eval(`[...document.querySelectorAll(${js(`${WS} .outline-stage-zoom button`)})].find((b) => b.textContent === ${js(label)}).click()`);
  const view = () =>
    app.eval(`const f = document.querySelector(${js(`${STAGE} .outline-stage-frame`)});
      return { width: parseFloat(document.querySelector(${js(CANVAS)}).style.width), transform: f.style.transform }`);
  const wheel = (init) => app.eval(`const s = document.querySelector(${js(STAGE)}); const r = s.getBoundingClientRect();
    s.dispatchEvent(new WheelEvent("wheel", { bubbles: true, cancelable: true, clientX: r.x + r.width / 2, clientY: r.y + r.height / 2, ...${js(init)} }))`);
  const centre = await app.eval(`const r = document.querySelector(${js(STAGE)}).getBoundingClientRect(); return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) }`);
  const drag = (dx, keys = []) =>
    app.wd("POST", app.s("/actions"), {
      actions: [
        { type: "key", id: "keyboard", actions: [...keys.map((value) => ({ type: "keyDown", value })), { type: "pause" }, { type: "pause" }, { type: "pause" }, ...keys.map((value) => ({ type: "keyUp", value }))] },
        { type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [{ type: "pause" }, { type: "pointerMove", x: centre.x, y: centre.y }, { type: "pointerDown", button: 0 }, { type: "pointerMove", duration: 80, x: centre.x + dx, y: centre.y }, { type: "pointerUp", button: 0 }] },
      ],
    });

  await zoomButton("Fit");
  await wheel({ deltaY: 40 });
  await drag(30);
  assert.equal((await view()).transform, "", "a fitted view neither scrolls nor drags");
  await drag(30, [" "]);
  await app.until(`return document.querySelector(${js(`${STAGE} .outline-stage-frame`)}).style.transform === "translate(30px, 0px)"`, "Space and a drag pan the fitted view");
  await zoomButton("Fit");
  await app.until(`return document.querySelector(${js(`${STAGE} .outline-stage-frame`)}).style.transform === ""`, "Fit centres again");

  await zoomButton("1×");
  const one = await app.until(`const w = parseFloat(document.querySelector(${js(CANVAS)}).style.width); return w > 0 && w`);
  await wheel({ deltaY: -100, ctrlKey: true });
  await app.until(`return parseFloat(document.querySelector(${js(CANVAS)}).style.width) === ${Math.round(one * 1.12)}`, "Control and the wheel zoom in by 1.12");
  await wheel({ deltaX: 10, deltaY: 25 });
  await drag(-40);
  await app.until(`return document.querySelector(${js(`${STAGE} .outline-stage-frame`)}).style.transform === "translate(-50px, -25px)"`, "the wheel and a drag pan the zoomed view");
});

test("JPEG chosen on a solid background turns back to a locked PNG once the background is transparent", async () => {
  const MODE = `${WS} [role="radiogroup"][aria-label="Output background"]`;
  const FORMAT = `${WS} #outline-format`;
  await app.click(`${MODE} .segment[data-value="solid"]`);
  await app.until(`return !document.querySelector(${js(FORMAT)}).disabled`, "the format free on a solid background");
  await app.click(FORMAT);
  await app.click(`.select-item[data-value="jpeg"]`);
  await app.until(`return document.querySelector(${js(FORMAT)}).textContent === "JPEG"`, "JPEG chosen");
  await app.click(`${MODE} .segment[data-value="transparent"]`);
  assert.deepEqual(
    await app.until(`const f = document.querySelector(${js(FORMAT)}); return f.textContent === "PNG (Lossless)" && { disabled: f.disabled }`, "PNG shown again"),
    { disabled: true },
  );
});
