// The Image to SVG workspace against the real back end: a burst of option changes sends one
// preview and shows the newest; export writes next to the source and "Export again" replaces the
// same file; the markup reaches the clipboard; a screenshot of the split view.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import {
  mkdirSync,
  readdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";

const WS = `section.workspace[data-tool="vectorize"]`;
const SHOTS = join(import.meta.dirname, "../../build/ui-screenshots");
const js = JSON.stringify;
let app;
let folder;

// Flat shapes on white, drawn by the page's canvas.
async function writeLogo(path) {
  const data =
    await app.eval(`const c = document.createElement("canvas"); c.width = 480; c.height = 320;
    const g = c.getContext("2d"); g.fillStyle = "#ffffff"; g.fillRect(0, 0, 480, 320);
    g.fillStyle = "#d81b60"; g.beginPath(); g.arc(150, 160, 110, 0, Math.PI * 2); g.fill();
    g.fillStyle = "#ffffff"; g.beginPath(); g.arc(150, 160, 50, 0, Math.PI * 2); g.fill();
    g.fillStyle = "#1e88e5"; g.fillRect(300, 60, 140, 80);
    g.fillStyle = "#43a047"; g.fillRect(320, 190, 100, 90);
    return c.toDataURL("image/png").split(",")[1];`);
  writeFileSync(path, Buffer.from(data, "base64"));
}

const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
const toast = (text) =>
  app.until(
    `return ${FRESH}.find((t) => t.startsWith(${js(text)}))`,
    `the toast "${text}"`,
    60000,
  );
const dismissToasts = () =>
  app.eval(
    `document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`,
  );
const previewSrc = () =>
  app.eval(
    `return document.querySelector(${js(`${WS} [data-testid="svg-preview"]`)})?.getAttribute("src") ?? null`,
  );

before(async () => {
  app = await startApp();
  await app.until(
    `return document.querySelectorAll(".tool-card").length === 20`,
  );
  folder = join(app.home, "Pictures", "logos");
  mkdirSync(folder, { recursive: true });
  await writeLogo(join(folder, "mark.png"));
  await app.click(`.tool-card[data-tool="vectorize"] .tool-card-open`);
  await app.until(
    `return document.querySelector(${js(`${WS}:not([hidden]) [data-action="pick-files"]`)})`,
    "the empty workspace",
  );
});

after(() => app?.stop());

test("an opened image is traced once, and a burst of changes sends one preview showing the newest", async () => {
  await app.shell("test.queue_dialog", { answer: join(folder, "mark.png") });
  await app.click(`${WS} [data-action="pick-files"]`);
  await app.until(
    `return document.querySelector(${js(`${WS} [data-testid="svg-preview"]`)})`,
    "the first preview",
  );
  const text = (id) =>
    app.eval(
      `return document.querySelector(${js(`${WS} [data-testid="${id}"]`)}).textContent`,
    );
  assert.equal(await text("doc-name"), "mark.png");
  assert.match(
    await text("vectorize-status"),
    /^Preview ready \d+ paths · \d+ colors · \d+ ms$/,
  );
  // The back end numbers every preview of the process, so the files tell how many were traced.
  const previews = () =>
    readdirSync(
      join(app.home, "cache", "app.velmora.desktop", "vectorize-preview"),
    );
  assert.deepEqual(previews(), ["preview-1.svg"]);
  const first = await previewSrc();

  // Five changes 40 ms apart: each restarts the debounce, so only the last one is traced.
  await app.eval(`for (const mode of ["polygon", "pixel", "polygon", "spline", "pixel"]) {
      document.querySelector('#vectorize-curveMode .segment[data-value="' + mode + '"]').click();
      await new Promise((r) => setTimeout(r, 40));
    }`);
  await app.until(
    `const s = document.querySelector(${js(`${WS} [data-testid="svg-preview"]`)})?.getAttribute("src");
    return s && s !== ${js(first)} && !document.querySelector(${js(`${WS} [data-testid="vectorize-status"] .spin`)})`,
    "the newest preview",
  );
  // Pixel outlines are straight lines only, and the file on show is the current one.
  const svg = await app.eval(
    `return await (await fetch(document.querySelector(${js(`${WS} [data-testid="svg-preview"]`)}).src)).text()`,
  );
  assert.match(svg, /<path d="M0,0 L/);
  assert.doesNotMatch(svg, / C/);
  assert.deepEqual(previews(), ["preview-2.svg"]);
  assert.equal(
    await app.eval(
      `return document.querySelector("#vectorize-presets [aria-checked='true']")`,
    ),
    null,
  );
  const pixel = await previewSrc();
  await app.click(`${WS} #vectorize-presets .segment[data-value="logo"]`);
  await app.until(
    `return document.querySelector(${js(`${WS} [data-testid="svg-preview"]`)})?.getAttribute("src") !== ${js(pixel)}
    && !document.querySelector(${js(`${WS} [data-testid="vectorize-status"] .spin`)})`,
    "the logo preview",
  );
});

test("export writes beside the source, Export again replaces it, and the markup is copied", async () => {
  await app.until(
    `return !document.querySelector(${js(`${WS} [data-action="run"]`)}).disabled`,
    "an enabled export",
  );
  await dismissToasts();
  await app.click(`${WS} [data-action="run"]`);
  assert.match(await toast("SVG exported"), /^SVG exported\s*mark\.svg · /);
  assert.match(await app.text(`${WS} [data-action="run"]`), /^Export again/);
  await dismissToasts();
  await app.click(`${WS} [data-action="run"]`);
  await toast("SVG exported");
  assert.deepEqual(readdirSync(folder).sort(), ["mark.png", "mark.svg"]);
  const written = readFileSync(join(folder, "mark.svg"), "utf8");
  assert.match(
    written,
    /^<\?xml version="1.0" encoding="UTF-8"\?>\n<svg xmlns="http:\/\/www.w3.org\/2000\/svg" viewBox="0 0 480 320" width="480" height="320">\n/,
  );

  await dismissToasts();
  await app.click(`${WS} [data-action="copy-svg"]`);
  await toast("SVG code copied to clipboard");
  const clip = await app.until(
    `const c = await window.__VELMORA__.shell("test.clipboard"); return c.text && c`,
    "the copied markup",
  );
  assert.equal(clip.text, written);

  // Control-C copies the markup, except in a text field, where it copies the field's selection.
  await app.eval(`document.activeElement?.blur()`);
  await dismissToasts();
  await app.pressKeys("ctrl+c");
  await toast("SVG code copied to clipboard");
  await app.click(`${WS} #vectorize-suffix-switch`);
  await app.eval(
    `const input = document.querySelector("#vectorize-suffix"); input.focus(); input.select();`,
  );
  await dismissToasts();
  await app.pressKeys("ctrl+c");
  await app.until(
    `const c = await window.__VELMORA__.shell("test.clipboard"); return c.text === "-vector"`,
    "the field's text on the clipboard",
  );
  assert.equal(
    await app.eval(
      `return ${FRESH}.some((t) => t.startsWith("SVG code copied"))`,
    ),
    false,
  );

  mkdirSync(SHOTS, { recursive: true });
  writeFileSync(join(SHOTS, "vectorize-split.png"), await app.screenshot());
});

test("split view: the seam stays under the divider zoomed and panned, panning stops at the stage's inset, Fit returns", async () => {
  const STAGE = `${WS} [data-testid="vectorize-viewer"] .compare-stage`;
  // Page pixels: the stage, the divider's centre, the fitted box and where each layer's clip cuts it.
  const geometry = () =>
    app.eval(`const q = (s) => document.querySelector(${js(WS)} + " " + s);
    const rect = (el) => { const r = el.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
    const d = q(".compare-divider").getBoundingClientRect();
    const cut = (id) => {
      const el = q('[data-testid="' + id + '-layer"]'), r = el.getBoundingClientRect();
      const m = (getComputedStyle(el).clipPath || getComputedStyle(el).webkitClipPath || "").match(/inset\\(([^)]*)\\)/);
      const v = m ? m[1].trim().split(/\\s+/) : ["0px"];
      const [top, right = top, , left = right] = v.map((x) => (x.endsWith("%") ? (parseFloat(x) / 100) * r.width : parseFloat(x)));
      return { start: r.left + left, end: r.right - right };
    };
    return { stage: rect(q(".compare-stage")), divider: d.left + d.width / 2, box: rect(q('[data-testid="svg-preview"]').parentElement),
      original: cut("original-preview"), svg: cut("svg-preview") };`);
  const near = (a, b, what) =>
    assert.ok(Math.abs(a - b) <= 1.5, `${what}: ${a} against ${b}`);
  const seamAtDivider = (g) => {
    near(g.original.end, g.divider, "the source ends at the divider");
    near(g.svg.start, g.divider, "the SVG starts at the divider");
  };
  const pointer = (moves) =>
    app.eval(`const stage = document.querySelector(${js(STAGE)}), r = stage.getBoundingClientRect();
    for (const [type, fx, dx, buttons] of ${js(moves)})
      stage.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 7, pointerType: "mouse", isPrimary: true,
        button: 0, buttons, clientX: r.left + r.width * fx + dx, clientY: r.top + r.height / 2 + dx }));`);
  const foot = () => app.text(`${WS} [data-testid="compare-foot"]`);

  await pointer([
    ["pointerdown", 0.3, 0, 1],
    ["pointerup", 0.3, 0, 0],
  ]);
  let g = await geometry();
  near(
    g.divider,
    g.stage.left + (g.stage.right - g.stage.left) * 0.3,
    "the divider follows the press",
  );
  seamAtDivider(g);

  await app.click(`${WS} [data-action="zoom-toggle"]`);
  assert.equal(await app.text(`${WS} [data-action="zoom-toggle"]`), "4×");
  assert.equal(await foot(), "Drag image to pan · drag divider to compare");
  g = await geometry();
  seamAtDivider(g);
  // Drags down and right, by the driver's mouse (a captured pointer), move the picture until its
  // top left edge reaches the stage's 16-pixel inset and no further.
  // Each press lands elsewhere, so that no two make a double click (which fits the view).
  const { left, top, right, bottom } = g.stage;
  const move = (x, y) => ({
    type: "pointerMove",
    duration: 0,
    origin: "viewport",
    x: Math.round(x),
    y: Math.round(y),
  });
  for (let i = 0; i < 4; i++) {
    const [x0, y0, x1, y1] = [
      left + 20 + 30 * i,
      top + 40 + 30 * i,
      right - 60 - 30 * i,
      bottom - 60 - 30 * i,
    ];
    const drag = [
      move(x0, y0),
      { type: "pointerDown", button: 0 },
      move((x0 + x1) / 2, (y0 + y1) / 2),
      move(x1, y1),
      { type: "pointerUp", button: 0 },
    ];
    await app.wd("POST", app.s("/actions"), {
      actions: [
        {
          type: "pointer",
          id: "mouse",
          parameters: { pointerType: "mouse" },
          actions: drag,
        },
      ],
    });
    await app.wd("DELETE", app.s("/actions"));
  }
  const boxLeft = `return document.querySelector(${js(`${WS} [data-testid="svg-preview"]`)}).parentElement.getBoundingClientRect().left`;
  await app.until(`${boxLeft} !== ${g.box.left}`, "the panned picture");
  g = await geometry();
  near(g.box.left, g.stage.left + 16, "panned to the left inset");
  near(g.box.top, g.stage.top + 16, "panned to the top inset");
  seamAtDivider(g);

  await app.click(`${WS} [data-action="zoom-fit"]`);
  await app.until(
    `return document.querySelector(${js(`${WS} [data-action="zoom-toggle"]`)}).textContent === "Fit"`,
    "the fitted view",
  );
  assert.equal(await foot(), "Drag the divider to compare");
  g = await geometry();
  near(
    (g.box.left + g.box.right) / 2,
    (g.stage.left + g.stage.right) / 2,
    "centred again",
  );
  seamAtDivider(g);
});

test("a failed preview shows its text in the footer in place of the last preview's figures", async () => {
  const status = `${WS} [data-testid="vectorize-status"]`;
  assert.match(await app.text(status), / paths · /);
  rmSync(join(folder, "mark.png"));
  await app.click(`${WS} #vectorize-curveMode .segment[data-value="polygon"]`);
  await app.until(
    `return document.querySelector(${js(`${status} .is-error`)})`,
    "the failure in the footer",
  );
  const text = await app.text(status);
  assert.equal(text, await app.text(`${WS} [data-testid="compare-foot"]`));
  assert.doesNotMatch(text, /paths|Preview ready|Exported/);
  assert.doesNotMatch(
    await app.text(
      `${WS} [data-testid="vectorize-footer"] .summary-sizes .is-mono`,
    ),
    /→/,
  );
  // Nothing of the last result stays on the stage as if current, nor can it be copied.
  assert.equal(
    await app.eval(
      `return document.querySelector(${js(`${WS} [data-testid="svg-preview"]`)})`,
    ),
    null,
  );
  assert.match(await app.text(`${WS} [data-testid="svg-label"]`), /—$/);
  assert.equal(
    await app.eval(
      `return document.querySelector(${js(`${WS} [data-action="copy-svg"]`)}).disabled`,
    ),
    true,
  );
});
