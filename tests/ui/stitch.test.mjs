// The stitch workspace against the real back end: two photos dropped, laid out as a two-column
// grid, drawn live and exported next to the first photo.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";

const WS = `section.workspace[data-tool="stitch"]`;
const js = JSON.stringify;
let app;
let folder;

const python = (code, ...args) => execFileSync("/usr/bin/python3", ["-c", code, ...args]).toString().trim();

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  folder = join(app.home, "Pictures", "stitch");
  mkdirSync(folder, { recursive: true });
  // Two plain colours, so the exported file can be probed pixel by pixel.
  python(`import sys; from PIL import Image
Image.new("RGB", (600, 400), (220, 30, 30)).save(sys.argv[1])
Image.new("RGB", (400, 600), (30, 30, 220)).save(sys.argv[2])`, join(folder, "red.png"), join(folder, "blue.png"));
  await app.click(`.tool-card[data-tool="stitch"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${WS}:not([hidden]) [data-action="pick-files"]`)})`, "the empty stitch workspace");
});

after(() => app?.stop());

const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
const toast = (text) => app.until(`return ${FRESH}.find((t) => t.startsWith(${js(text)}))`, `the toast "${text}"`, 90000);
const dismissToasts = () => app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`);

test("two photos stitched as a two-column grid export as one picture beside the first", async () => {
  await dismissToasts();
  await app.shell("test.drop", { paths: [join(folder, "red.png"), join(folder, "blue.png")], phase: "drop" });
  assert.equal(await toast("Added"), "Added 2 images");
  // Vertical by default: the smaller width (400) for both, 400 × 267 above 400 × 600.
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="stitch-summary"]`)})?.textContent === "2 imgs · 400 × 867 px"`,
    "the vertical strip's size");
  await app.click(`${WS} #stitch-direction .segment[data-value="grid"]`);
  await app.click(`${WS} #stitch-grid-fit .segment[data-value="cover"]`);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="stitch-summary"]`)})?.textContent === "2 imgs · 800 × 400 px"`,
    "two square cells side by side");
  const slots = await app.eval(`return [...document.querySelectorAll(${js(`${WS} [data-testid="stitch-slot"]`)})]
    .map((e) => { const r = e.getBoundingClientRect(); return [Math.round(r.width), Math.round(r.height), !!e.querySelector("img")]; })`);
  assert.equal(slots.length, 2);
  assert.ok(slots.every(([w, h, drawn]) => w === h && w > 50 && drawn), JSON.stringify(slots));

  await dismissToasts();
  await app.click(`${WS} [data-action="export"]`);
  assert.match(await toast("Stitched image exported"), /^Stitched image exported800 × 400 px · /);
  await app.until(`return document.querySelector(${js(`${WS} [data-testid="stitch-result"]`)})`, "the result line");
  const probe = python(`import sys; from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
print(im.size, im.getpixel((200, 200)), im.getpixel((600, 200)))`, join(folder, "stitched.png"));
  assert.equal(probe, "(800, 400) (220, 30, 30) (30, 30, 220)");
});

test("copy puts the picture on the clipboard and leaves no file in the cache", async () => {
  await dismissToasts();
  await app.click(`${WS} [data-action="copy"]`);
  assert.equal(await toast("Copied stitched image to clipboard"), "Copied stitched image to clipboard800 × 400 px");
  const clipboard = await app.until(`const c = await window.__VELMORA__.shell("test.clipboard"); return c.image && c`, "the copied image");
  assert.deepEqual(clipboard.image, { width: 800, height: 400 });
  assert.deepEqual(readdirSync(join(app.home, "cache", "app.velmora.desktop", "stitch-clipboard")), []);
});

test("the wheel zooms a cover slot only when it is selected or with Ctrl, and then scrolls nothing", async () => {
  const slot = `${WS} [data-testid="stitch-slot"][data-slot-index="0"]`;
  const zoomText = () => app.eval(`return document.querySelector(${js(`${slot} .stitch-zoom`)}).textContent`);
  // Answers whether the page may still act on the wheel (scroll the view): false once it was taken.
  const wheel = (deltaY, ctrlKey) => app.eval(`return document.querySelector(${js(`${slot} .stitch-slot-clip`)})
    .dispatchEvent(new WheelEvent("wheel", { deltaY: ${deltaY}, ctrlKey: ${ctrlKey}, bubbles: true, cancelable: true }))`);
  await app.eval(`document.querySelector(${js(`${WS} .stitch-view`)}).dispatchEvent(new PointerEvent("pointerdown", { bubbles: true }))`);
  assert.equal(await wheel(-100, false), true, "an unselected slot leaves the wheel to the view");
  assert.equal(await zoomText(), "1.0×");
  assert.equal(await wheel(-100, true), false);
  await app.until(`return document.querySelector(${js(`${slot} .stitch-zoom`)}).textContent === "1.1×"`, "zoomed in one step");
  assert.equal(await wheel(100, true), false);
  await app.until(`return document.querySelector(${js(`${slot} .stitch-zoom`)}).textContent === "1.0×"`, "back to 1");
  assert.equal(await wheel(100, true), false, "at the limit the wheel is still the slot's");
});
