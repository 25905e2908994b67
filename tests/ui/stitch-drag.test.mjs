// The stitch workspace under the pointer: a ratio divider dragged to its limit and back to the
// middle, where it snaps, and a strip tile dragged past its neighbour. Real pointer drags, so this
// file runs on its own.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { startApp } from "./harness.mjs";
import { writeImages } from "./images.mjs";

const WS = `section.workspace[data-tool="stitch"]`;
const js = JSON.stringify;
let app;

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  const folder = join(app.home, "Pictures", "collage");
  await writeImages(app, [{ path: join(folder, "wide.jpg"), width: 600, height: 400 }, { path: join(folder, "tall.jpg"), width: 400, height: 600 }]);
  await app.click(`.tool-card[data-tool="stitch"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${WS}:not([hidden]) [data-action="pick-files"]`)})`, "the empty stitch workspace");
  await app.shell("test.drop", { paths: [join(folder, "wide.jpg"), join(folder, "tall.jpg")], phase: "drop" });
  await app.until(`return document.querySelectorAll(${js(`${WS} [data-testid="stitch-slot"]`)}).length === 2`, "two slots");
});

after(() => app?.stop());

const centre = (css) => app.eval(`const r = document.querySelector(${js(css)}).getBoundingClientRect();
  return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) }`);
const slotWidths = () => app.eval(`return [...document.querySelectorAll(${js(`${WS} [data-testid="stitch-slot"]`)})]
  .sort((a, b) => a.dataset.slotIndex - b.dataset.slotIndex).map((e) => e.getBoundingClientRect().width)`);

// Presses at `from`, moves by `dx` in `steps` even steps with pauses, as a hand does, and lets go.
async function drag(from, dx, steps = 8) {
  const moves = Array.from({ length: steps }, (_, i) => [
    { type: "pointerMove", duration: 30, x: from.x + Math.round((dx * (i + 1)) / steps), y: from.y }, { type: "pause", duration: 30 }]).flat();
  await app.wd("POST", app.s("/actions"), { actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [
    { type: "pointerMove", x: from.x, y: from.y }, { type: "pointerDown", button: 0 }, { type: "pause", duration: 80 },
    ...moves, { type: "pause", duration: 80 }, { type: "pointerUp", button: 0 }] }] });
  await app.wd("DELETE", app.s("/actions"));
}

test("a ratio divider stops at the smallest share and snaps to halves near the middle", async () => {
  await app.click(`${WS} #stitch-mode .segment[data-value="ratio"]`);
  const divider = `${WS} [data-testid="stitch-divider"]`;
  await app.until(`return document.querySelector(${js(divider)})`, "the divider of two side by side");
  const [left, right] = await slotWidths();
  assert.ok(Math.abs(left - right) < 1, `${left} ${right}`);

  // Far past the right edge: the right image keeps 15 % of the usable width.
  await drag(await centre(divider), Math.round(left));
  const [wide, narrow] = await slotWidths();
  const share = narrow / (wide + narrow);
  assert.ok(share > 0.14 && share < 0.16, `share ${share}`);

  // Back to just short of the middle: within reach of it, the two even out.
  const at = await centre(divider);
  await drag(at, -Math.round((wide - narrow) / 2 - (wide + narrow) * 0.008));
  const [a, b] = await slotWidths();
  assert.ok(Math.abs(a - b) < 1, `${a} ${b}`);
});

test("a strip tile dragged past its neighbour moves there", async () => {
  const tile = (i) => `${WS} [data-strip-index="${i}"]`;
  const names = () => app.eval(`return [...document.querySelectorAll(${js(`${WS} [data-strip-index]`)})].map((e) => e.title)`);
  assert.deepEqual(await names(), ["wide.jpg", "tall.jpg"]);
  const from = await centre(tile(0));
  const to = await centre(tile(1));
  await drag(from, to.x - from.x + 6);
  await app.until(`return document.querySelector(${js(tile(0))}).title === "tall.jpg"`, "the new order");
  assert.deepEqual(await names(), ["tall.jpg", "wide.jpg"]);
});
