// The keyboard in the seven model and batch screens: every Tab stop lands on a control one can
// see (never on the page itself), a segmented control or swatch row is one stop whose arrow keys
// move the choice, and the rail's reorder handle shows its focus ring inside the rail.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { installFixtureModel, startApp } from "./harness.mjs";

const js = JSON.stringify;
const TAB = "\uE004";
const RIGHT = "\uE014";
const LEFT = "\uE012";
const END = "\uE010";
let app;
let picture;

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  const pictures = join(app.home, "Pictures");
  mkdirSync(pictures, { recursive: true });
  picture = join(pictures, "plain.png");
  execFileSync("/usr/bin/python3", ["-c", "import sys; from PIL import Image; Image.new('RGB', (320, 240), (128, 128, 128)).save(sys.argv[1])", picture]);
  // With their models the cutout and eraser screens open on the picture, not on a download prompt.
  for (const model of ["sam2.1-hiera-small-encoder-fp16.onnx", "sam2.1-hiera-small-decoder.onnx", "vitmatte-small-distinctions-646-fp16.onnx", "lama-fp16w.onnx"])
    installFixtureModel(app.home, model);
});

after(() => app?.stop());

const ws = (tool) => `section.workspace[data-tool="${tool}"]`;

async function openWithPicture(tool) {
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="${tool}"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${ws(tool)}:not([hidden])`)})`, tool);
  await app.shell("test.drop", { paths: [picture], phase: "drop" });
  await app.until(`return document.querySelector(${js(`${ws(tool)} [data-item-id], ${ws(tool)} [data-testid="stage-image"]`)})`, `${tool} with the picture`, 30000);
  // Later for a screen that still asks for a model (its prompt would keep the focus).
  await app.eval(`document.querySelectorAll(".model-prompt .modal-actions .button").forEach((b) => b.textContent === "Later" && b.click())`);
  await app.until(`return !document.querySelector(".model-prompt")`, "no prompt");
  // Toasts take stops of their own; they are not the screen's.
  await app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.remove())`);
}

// What has the focus once the page has settled: null for the page itself, else a description and
// what hides it, if anything does.
const FOCUSED = `
  await Promise.all(document.getAnimations().filter((a) => a.playState === "running" && a.effect?.getTiming().iterations !== Infinity).map((a) => a.finished.catch(() => {})));
  const e = document.activeElement;
  if (!e || e === document.body || e === document.documentElement) return null;
  const r = e.getBoundingClientRect();
  const name = e.tagName.toLowerCase() + [...e.classList].map((c) => "." + c).join("") + " " + JSON.stringify(e.getAttribute("aria-label") ?? e.textContent.trim().slice(0, 40));
  let hidden = null;
  if (r.width < 1 || r.height < 1) hidden = "no size";
  else if (r.right <= 0 || r.bottom <= 0 || r.left >= innerWidth || r.top >= innerHeight) hidden = "outside the window";
  for (let n = e; n && !hidden; n = n.parentElement) {
    const s = getComputedStyle(n);
    if (s.visibility !== "visible" && n === e) hidden = "invisible";
    else if (Number(s.opacity) === 0) hidden = "transparent";
  }
  const group = e.closest('[role="radiogroup"]');
  if (group && !group.dataset.walk) group.dataset.walk = String(document.querySelectorAll("[data-walk]").length + 1);
  return { name, hidden, group: group?.dataset.walk ?? null };`;

// The pipeline's walk goes through a step's inspector too.
const SETUP = {
  pipeline: async () => {
    await app.click(`${ws("pipeline")} [data-action="add-step"]`);
    await app.click(`${ws("pipeline")} [data-add="upscale"]`);
  },
};

for (const tool of ["pipeline", "face-mosaic", "outline", "ecommerce", "upscale", "cutout", "eraser"]) {
  test(`${tool}: every Tab stop is a visible control, and a radio group is one stop`, async () => {
    await openWithPicture(tool);
    await SETUP[tool]?.();
    await app.eval(`document.activeElement?.blur(); document.querySelectorAll("[data-walk]").forEach((g) => delete g.dataset.walk)`);
    const stops = [];
    for (let press = 1; press <= 40; press++) {
      await app.pageKeys(TAB);
      const stop = await app.eval(FOCUSED);
      assert.ok(stop, `press ${press} focused the page itself, after ${js(stops.slice(-3).map((s) => s.name))}`);
      assert.equal(stop.hidden, null, `press ${press} focused ${stop.name}, which is ${stop.hidden}`);
      if (stop.group) assert.notEqual(stop.group, stops.at(-1)?.group, `press ${press}: a second stop in one radio group (${stop.name})`);
      stops.push(stop);
    }
    if (process.env.SHOW) console.log(tool, stops.map((s) => s.name + (s.group ? " #" + s.group : "")));
    if (!["cutout", "eraser"].includes(tool)) assert.ok(stops.some((s) => s.group), "the walk passed a radio group");
  });
}

test("a segmented control moves its choice with the arrow keys and keeps one stop on it", async () => {
  await openWithPicture("upscale");
  const radios = `#upscale-scale [role="radio"]`;
  const state = () =>
    app.eval(`return [...document.querySelectorAll(${js(radios)})].map((r) =>
      [r.dataset.value, r.getAttribute("aria-checked"), r.tabIndex, r === document.activeElement].join(":"))`);
  await app.eval(`document.querySelector(${js(`${radios}[aria-checked="true"]`)}).focus()`);
  assert.deepEqual(await state(), ["2x:true:0:true", "4x:false:-1:false"]);
  await app.pageKeys(RIGHT);
  await app.until(`return document.querySelector(${js(`${radios}[data-value="4x"]`)}).getAttribute("aria-checked") === "true"`, "4× chosen");
  assert.deepEqual(await state(), ["2x:false:-1:false", "4x:true:0:true"]);
  assert.match(await app.text(`${ws("upscale")} [data-testid="upscale-preview-dims"]`), /→ 1280 × 960$/);
  await app.pageKeys(RIGHT); // round the end
  await app.until(`return document.querySelector(${js(`${radios}[data-value="2x"]`)}).getAttribute("aria-checked") === "true"`, "2× again");
  await app.pageKeys(END);
  await app.until(`return document.querySelector(${js(`${radios}[data-value="4x"]`)}) === document.activeElement`, "End: the last");
  await app.pageKeys(LEFT);
  assert.deepEqual(await state(), ["2x:true:0:true", "4x:false:-1:false"]);
});

test("the rail's reorder handle shows its whole focus ring and still moves its tool with the arrows", async () => {
  await app.click("#rail-home");
  const first = await app.eval(`return document.querySelector(".rail-pin").dataset.tool`);
  await app.eval(`document.querySelector(".rail-pin .rail-item").focus()`);
  await app.pageKeys(TAB);
  const ring = await app.eval(`${FOCUSED.replace(/return \{[^}]*\};\s*$/, "")}
    const s = getComputedStyle(e), list = e.closest(".rail-pins").getBoundingClientRect(), grow = parseFloat(s.outlineWidth) + parseFloat(s.outlineOffset);
    return { cls: e.className, style: s.outlineStyle, opacity: s.opacity,
             inside: r.left - grow >= list.left && r.right + grow <= list.right && r.top - grow >= list.top && r.bottom + grow <= list.bottom };`);
  assert.deepEqual(ring, { cls: "rail-handle", style: "solid", opacity: "1", inside: true });
  await app.pageKeys("\uE015"); // Arrow Down
  await app.until(`return document.querySelectorAll(".rail-pin")[1]?.dataset.tool === ${js(first)}`, "the tool one place down");
});
