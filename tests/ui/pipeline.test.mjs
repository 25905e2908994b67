// The batch pipeline workspace: a three-step chain run over a folder with each card following its
// own steps, one failed card retried alone, and a background-removal step without its model
// offering exactly that model for download.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";

const WS = `section.workspace[data-tool="pipeline"]`;
const js = JSON.stringify;
let app;
let folder;

const python = (code, ...args) =>
  execFileSync("/usr/bin/python3", ["-c", code, ...args])
    .toString()
    .trim();
const DRAW = `import sys
from PIL import Image
for i, path in enumerate(sys.argv[1:]):
    Image.new("RGB", (2400, 1600), (40 + 60 * i, 90, 160)).save(path, quality=90)`;
const sizeOf = (path) =>
  python(
    "import sys; from PIL import Image; print(*Image.open(sys.argv[1]).size)",
    path,
  );

before(async () => {
  app = await startApp();
  await app.until(
    `return document.querySelectorAll(".tool-card").length === 20`,
  );
  folder = join(app.home, "Pictures", "batch");
  mkdirSync(folder, { recursive: true });
  python(
    DRAW,
    ...["a.jpg", "b.jpg", "c.jpg"].map((name) => join(folder, name)),
  );
});

after(() => app?.stop());

const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
const toast = (text) =>
  app.until(
    `return ${FRESH}.find((t) => t.startsWith(${js(text)}))`,
    `the toast "${text}"`,
    90000,
  );
const dismissToasts = () =>
  app.eval(
    `document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`,
  );
const cards = () =>
  app.eval(
    `return [...document.querySelectorAll(${js(`${WS} .pipeline-card`)})].map((c) => c.dataset.status)`,
  );
// The last tests' toasts show over the inspector's top for a few seconds, and one sliding away can
// take a click meant for the inspector: wait until they are gone and the control is on top.
const clickOnTop = async (css) => {
  await app.until(
    `const e = document.querySelector(${js(css)}); if (!e || document.querySelector("[data-sonner-toast]")) return false;
     const r = e.getBoundingClientRect();
     return e.contains(document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2))`,
    `${css} on top`,
    20000,
  );
  await app.click(css);
};
const addStep = async (type) => {
  await app.click(`${WS} [data-action="add-step"]`);
  await app.click(`${WS} [data-add="${type}"]`);
};

test("a three-step chain runs over a folder, each card showing its steps, and one failed card is retried", async () => {
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="pipeline"] .tool-card-open`);
  assert.equal(
    await app.text(`${WS} .intake-panel h2 + p`),
    "Chain steps on the left, click any step to tune settings, save presets, and batch-export in one click.",
  );
  await dismissToasts();
  await app.shell("test.queue_dialog", { answer: folder });
  await app.click(`${WS} .intake-panel [data-action="pick-folder"]`);
  assert.equal(await toast("Added"), "Added 3 images");

  await addStep("rotate"); // 90° by default
  await addStep("resize"); // long edge 1920 by default
  await app.click(`${WS} #pipeline-resize-mode .segment[data-value="scale"]`); // 50 %
  await addStep("watermark");
  assert.equal(await app.text(`${WS} .pipeline-panel-title span`), "3 steps");
  const summaries = await app.eval(
    `return [...document.querySelectorAll(${js(`${WS} .pipeline-step-summary`)})].map((s) => s.textContent)`,
  );
  assert.deepEqual(summaries, ["90°", "50%", "Velmora · 5%"]);

  // b.jpg is damaged after intake, so its card fails; the others follow their steps to the end.
  copyFileSync(join(folder, "b.jpg"), join(app.home, "b.jpg"));
  writeFileSync(join(folder, "b.jpg"), "not a picture");
  await app.eval(`window.__seen = new Set();
    new MutationObserver(() => document.querySelectorAll(${js(`${WS} [data-testid="card-progress"]`)})
      .forEach((o) => window.__seen.add(o.textContent))).observe(document.querySelector(${js(WS)}), { subtree: true, childList: true, characterData: true })`);
  await dismissToasts();
  await app.click(`${WS} [data-action="run"]`);
  assert.equal(await toast("Completed"), "Completed 2 images (1 failed)");
  assert.deepEqual(await cards(), ["done", "error", "done"]);
  const seen = await app.eval(`return [...window.__seen]`);
  assert.ok(
    seen.some((text) =>
      /^Step [123]\/3 · (Rotate & Flip|Crop & Resize|Watermark)$/.test(text),
    ),
    `per-card steps: ${seen}`,
  );
  assert.equal(sizeOf(join(folder, "velmora-output", "a_out.jpg")), "800 1200");
  assert.match(
    await app.text(
      `${WS} .pipeline-card[data-status="error"] [data-testid="card-error"]`,
    ),
    /decode|image/i,
  );
  // The failed card's badge carries the same error text.
  assert.equal(
    await app.eval(
      `return document.querySelector(${js(`${WS} .pipeline-card[data-status="error"] [data-testid="card-badge"]`)}).title`,
    ),
    await app.text(
      `${WS} .pipeline-card[data-status="error"] [data-testid="card-error"]`,
    ),
  );

  copyFileSync(join(app.home, "b.jpg"), join(folder, "b.jpg"));
  await dismissToasts();
  await app.click(
    `${WS} .pipeline-card[data-status="error"] [data-action="retry"]`,
  );
  assert.equal(
    await toast("Pipeline completed"),
    "Pipeline completed: 1 image exported",
  );
  assert.deepEqual(await cards(), ["done", "done", "done"]);
  assert.equal(sizeOf(join(folder, "velmora-output", "b_out.jpg")), "800 1200");
});

test("a card's menu copies what the run wrote, and an add tile ends the grid", async () => {
  await app.eval(`const card = document.querySelector(${js(`${WS} .pipeline-card[data-path$="/a.jpg"]`)}); const box = card.getBoundingClientRect();
    card.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, button: 2, clientX: box.x + 5, clientY: box.y + 5 }))`);
  const entries = await app.until(
    `const menu = document.querySelector('[data-testid="item-menu"]');
     return menu && [...menu.querySelectorAll('[role="menuitem"]')].map((e) => e.textContent)`,
    "the card's menu",
  );
  assert.deepEqual(entries, ["Show in File Manager", "Copy image"]);
  await dismissToasts();
  await app.eval(
    `[...document.querySelectorAll('[data-testid="item-menu"] [role="menuitem"]')].find((e) => e.textContent === "Copy image").click()`,
  );
  assert.equal(await toast("Copy image"), "Copy image");
  const clipboard = await app.until(
    `const c = await window.__VELMORA__.shell("test.clipboard"); return c.image && c`,
    "the copied image",
  );
  assert.deepEqual(clipboard.image, { width: 800, height: 1200 });
  assert.equal(
    await app.eval(
      `const last = document.querySelector(${js(`${WS} .pipeline-grid`)}).lastElementChild; return last.dataset.action + " " + last.textContent`,
    ),
    "add-tile Add images",
  );
  assert.match(
    await app.text(`${WS} [data-testid="summary"] .summary-sizes`),
    /^\S+ \S+ → \S+ \S+ \([+-]?\d+%\)$/,
  );
});

test("a background-removal step without its model asks for exactly that model", async () => {
  await addStep("removeBg");
  assert.equal(
    await app.text(`${WS} [data-testid="models-missing"] span`),
    "1 required AI model(s) not downloaded",
  );
  assert.equal(
    await app.eval(
      `return document.querySelector(${js(`${WS} [data-action="run"]`)}).disabled`,
    ),
    true,
  );
  await app.click(
    `${WS} [data-testid="models-missing"] [data-action="download-model"]`,
  );
  await app.until(
    `return document.querySelector(".model-prompt")`,
    "the download prompt",
  );
  const rows = await app.eval(
    `return [...document.querySelectorAll(".model-prompt .model-row")].map((r) => r.dataset.entry)`,
  );
  assert.equal(rows.length, 1);
  assert.match(rows[0], /remove-bg/);
});

test("a saved preset brings its chain back", async () => {
  await app.eval(
    `[...document.querySelectorAll(".model-prompt .modal-actions .button")].find((b) => b.textContent === "Later")?.click()`,
  );
  await app.until(
    `return !document.querySelector(".model-prompt")`,
    "the prompt closed",
  );
  const types = () =>
    app.eval(
      `return [...document.querySelectorAll(${js(`${WS} .pipeline-step`)})].map((s) => s.dataset.stepType)`,
    );
  const saved = await types();
  await app.click(`${WS} [data-action="save-preset"]`);
  await app.click("#pipeline-preset-name");
  for (const key of "Web") await app.pageKeys(key);
  await dismissToasts();
  await app.click(`[data-action="confirm-preset"]`);
  assert.equal(await toast("Saved preset"), "Saved preset “Web”");
  const stored = JSON.parse(
    await app.eval(`return localStorage.getItem("velmora-pipeline-presets")`),
  );
  assert.deepEqual(
    [stored.length, stored[0].name, stored[0].steps.map((s) => s.type)],
    [1, "Web", saved],
  );

  await app.click(
    `${WS} .pipeline-step[data-step-type="removeBg"] [data-action="remove-step"]`,
  );
  assert.deepEqual(await types(), saved.slice(0, -1));
  await app.click(`${WS} #pipeline-preset`);
  await app.click(`.select-item[data-value="${stored[0].id}"]`);
  await app.until(
    `return document.querySelectorAll(${js(`${WS} .pipeline-step`)}).length === ${saved.length}`,
    "the preset's chain",
  );
  assert.deepEqual(await types(), saved);
});

test("a step dragged by its grip lands where it is dropped", async () => {
  const types = () =>
    app.eval(
      `return [...document.querySelectorAll(${js(`${WS} .pipeline-step`)})].map((s) => s.dataset.stepType)`,
    );
  const before = await types();
  const box = (css) =>
    app.eval(
      `const r = [...document.querySelectorAll(${js(css)})].at(-1).getBoundingClientRect(); return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2), top: Math.round(r.top) }`,
    );
  const grip = await box(`${WS} .pipeline-step [data-testid="step-grip"]`);
  const first = await box(`${WS} .pipeline-step:first-of-type`);
  await app.wd("POST", app.s("/actions"), {
    actions: [
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          { type: "pointerMove", x: grip.x, y: grip.y },
          { type: "pointerDown", button: 0 },
          { type: "pause", duration: 50 },
          { type: "pointerMove", duration: 60, x: grip.x, y: grip.y - 20 },
          { type: "pointerMove", duration: 60, x: grip.x, y: first.top + 2 },
          { type: "pause", duration: 50 },
          { type: "pointerUp", button: 0 },
        ],
      },
    ],
  });
  await app.wd("DELETE", app.s("/actions"));
  const moved = [before.at(-1), ...before.slice(0, -1)];
  await app.until(
    `return ${js(JSON.stringify(moved))} === JSON.stringify([...document.querySelectorAll(${js(`${WS} .pipeline-step`)})].map((s) => s.dataset.stepType))`,
    "the dragged order",
  );
  assert.deepEqual(await types(), moved);
});

test("the face-mosaic step offers shapes, the sticker grid, fill colours and the margin", async () => {
  await addStep("faceMosaic");
  const card = `${WS} .pipeline-step[data-step-type="faceMosaic"] .pipeline-step-summary`;
  await clickOnTop(
    `${WS} #pipeline-mosaic-style .segment[data-value="sticker"]`,
  );
  await app.until(
    `return document.querySelector(${js(`${WS} [data-testid="sticker-picker"]`)})`,
    "the sticker grid",
  );
  assert.equal(
    await app
      .eval(
        `return [document.querySelectorAll(${js(`${WS} [data-sticker]`)}).length, !!document.querySelector("#pipeline-mosaic-shape")]`,
      )
      .then(js),
    js([16, false]),
  );
  await app.click(`${WS} [data-sticker="fox"]`);
  assert.equal(
    await app.text(card, { until: (t) => t.includes("fox") }),
    "Sticker · fox",
  );

  await app.click(`${WS} #pipeline-mosaic-style .segment[data-value="solid"]`);
  await app.click(`${WS} #pipeline-mosaic-shape .segment[data-value="rect"]`);
  await app.click(`${WS} [data-testid="mosaic-colors"] [aria-label="#FFFFFF"]`);
  await app.until(
    `return document.querySelector(${js(`${WS} [data-testid="mosaic-colors"] [aria-label="#FFFFFF"]`)}).getAttribute("aria-pressed") === "true"
      && document.querySelector(${js(`${WS} #pipeline-mosaic-shape .segment[data-value="rect"]`)}).getAttribute("aria-checked") === "true"`,
    "white fill and a rectangle",
  );
  const inspector = await app.text(`${WS} [data-testid="pipeline-inspector"]`);
  assert.match(inspector, /Expand margin\s*15%/);
});

test("the white-background step's flat-lay shadow shows its light sliders", async () => {
  await addStep("whiteBg");
  const light = `${WS} [data-testid="flat-lay-light"]`;
  assert.equal(
    await app.eval(`return !!document.querySelector(${js(light)})`),
    false,
  );
  await clickOnTop(
    `${WS} #pipeline-whitebg-shadow .segment[data-value="flatLay"]`,
  );
  assert.equal(
    await app.text(light),
    "Shadow angle315°Light elevation62°Shadow opacity58%Softness / light size48%",
  );
  await app.eval(
    `document.querySelector(${js(`${light} [role="slider"]`)}).focus()`,
  );
  await app.pageKeys("\uE014"); // ArrowRight
  await app.text(light, { until: (t) => t.startsWith("Shadow angle316°") });

  const colors = `${WS} [data-testid="whitebg-colors"]`;
  await app.click(`${colors} [aria-label="#171717"]`);
  await app.until(
    `return document.querySelector(${js(`${colors} input`)}).value === "#171717"
      && document.querySelector(${js(`${colors} [aria-label="#171717"]`)}).getAttribute("aria-pressed") === "true"`,
    "the dark background picked",
  );
});

test("the watermark step picks its font from the installed families", async () => {
  await app.click(`${WS} .pipeline-step[data-step-type="watermark"]`);
  await app.click(
    `${WS} [data-testid="pipeline-inspector"] [data-action="font-picker"]`,
  );
  await app.click(`${WS} .font-option[data-family="DejaVu Sans Mono"]`);
  assert.match(
    await app.text(`${WS} [data-action="font-picker"]`, {
      until: (t) => t.includes("DejaVu"),
    }),
    /DejaVu Sans Mono/,
  );

  // A fixed mark takes its corner from the grid, a tiled one its gaps; rotation has presets.
  const inspector = `${WS} [data-testid="pipeline-inspector"]`;
  await app.click(`${inspector} [data-anchor="topLeft"]`);
  await app.until(
    `return document.querySelector(${js(`${inspector} [data-anchor="topLeft"]`)}).getAttribute("aria-checked") === "true"`,
    "the top-left corner",
  );
  await app.click(`${inspector} [data-rotation="-30"]`);
  await app.text(inspector, { until: (t) => /Rotation-30°/.test(t) });
  await app.click(`${inspector} .segment[data-value="tile"]`);
  await app.text(inspector, {
    until: (t) => /Horizontal gap32px/.test(t) && /Vertical gap32px/.test(t),
  });
  assert.equal(
    await app.eval(
      `return !!document.querySelector(${js(`${inspector} [data-anchor]`)})`,
    ),
    false,
  );
});

test("the resize step offers its anchor, its padding and the auto crop's overflow", async () => {
  await app.click(`${WS} .pipeline-step[data-step-type="resize"]`);
  await app.click(`${WS} #pipeline-resize-mode .segment[data-value="fixed"]`);
  const anchor = `${WS} [data-testid="resize-anchor"]`;
  const pad = `${WS} [data-testid="resize-pad"]`;
  const shown = () =>
    app.eval(
      `return [${js(anchor)}, ${js(pad)}, ${js(`${pad} input`)}].map((css) => !!document.querySelector(css))`,
    );
  await app.click(`${anchor} [data-anchor="topLeft"]`);
  await app.until(
    `return document.querySelector(${js(`${anchor} [data-anchor="topLeft"]`)}).getAttribute("aria-pressed") === "true"`,
    "the top-left anchor",
  );
  assert.deepEqual(await shown(), [true, false, false]); // cover: anchor, no padding

  await app.click(
    `${WS} [data-testid="pipeline-inspector"] .select-trigger[aria-label="Fit"]`,
  );
  await app.click(`.select-item[data-value="contain"]`);
  await app.until(`return document.querySelector(${js(pad)})`, "the padding");
  assert.deepEqual(await shown(), [true, true, true]);
  await app.click(`${pad} .switch`);
  await app.until(
    `return !document.querySelector(${js(`${pad} input`)})`,
    "the colour gone with transparency",
  );

  await app.click(
    `${WS} #pipeline-resize-mode .segment[data-value="autoCrop"]`,
  );
  await app.click(
    `${WS} #pipeline-autocrop-overflow .segment[data-value="padCanvas"]`,
  );
  await app.until(
    `return document.querySelector(${js(pad)})`,
    "the auto crop's padding",
  );
  assert.deepEqual(await shown(), [false, true, true]);
});

test("the output's target size stays within its range and the matte offers swatches", async () => {
  const inspector = `${WS} [data-testid="pipeline-inspector"]`;
  await app.eval(
    `document.querySelector(${js(`${WS} [data-node="output"]`)}).scrollIntoView({ block: "center" })`,
  );
  await clickOnTop(`${WS} [data-node="output"]`);
  const target = `${inspector} input[aria-label="Target size limit (KB)"]`;
  await app.until(
    `return document.querySelector(${js(target)})`,
    "the target field",
  );
  await app.eval(
    `const e = document.querySelector(${js(target)}); e.focus(); e.value = "3"; e.blur()`,
  );
  await app.text(`${WS} [data-node="output"] span`, {
    until: (t) => t === "JPEG · ≤10KB",
  });
  const matte = `${inspector} [data-testid="matte-colors"]`;
  await app.click(`${matte} [aria-label="#000000"]`);
  await app.until(
    `return document.querySelector(${js(`${matte} input`)}).value === "#000000"`,
    "the black matte",
  );
});
