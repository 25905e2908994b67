// What a user meets with files that are not what they seem: a broken JPEG among good ones in
// every batch tool (marked at intake with the reader's reason and left out of the run), a file
// outside the home folder picked through the dialog, and a run whose failures are named.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startApp } from "./harness.mjs";
import { brokenJpeg, writeImages } from "./images.mjs";

const js = JSON.stringify;
let app;
let pictures;
let outside;

before(async () => {
  app = await startApp();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  pictures = join(app.home, "Pictures");
  outside = mkdtempSync(join(tmpdir(), "velmora-outside-"));
});

after(async () => {
  await app?.stop();
  if (outside) rmSync(outside, { recursive: true, force: true });
});

const FRESH = `[...document.querySelectorAll("[data-sonner-toast]:not([data-seen])")].map((t) => t.textContent)`;
const toast = (text) => app.until(`return ${FRESH}.find((t) => t.startsWith(${js(text)}))`, `the toast "${text}"`, 60000);
const dismissToasts = () => app.eval(`document.querySelectorAll("[data-sonner-toast]").forEach((t) => t.dataset.seen = "1")`);
const cards = (ws) => app.eval(`return Object.fromEntries([...document.querySelectorAll(${js(`${ws} [data-item-id]`)})].map((e) => [e.dataset.name, {
  status: e.dataset.status, mark: e.querySelector(".status-mark")?.title ?? "",
  note: e.querySelector('[data-testid="unreadable"]')?.textContent ?? "",
  reason: e.querySelector('[data-testid="unreadable"]')?.dataset.reason ?? "",
  line: e.querySelector('[data-testid="size-line"]')?.textContent ?? "" }]))`);

// The tool's workspace with an empty list.
async function openTool(id, ws) {
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="${id}"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${ws}:not([hidden])`)})`, `the ${id} workspace`);
  if (await app.eval(`return !!document.querySelector(${js(`${ws} [data-action="clear"]`)})`)) await app.click(`${ws} [data-action="clear"]`);
  await app.until(`return document.querySelector(${js(`${ws}:not([hidden]) [data-action="pick-folder"]`)})`, `the empty ${id} workspace`);
}

// Each batch tool, with what makes its run write something, and the toast that closes it.
const TOOLS = [
  { id: "compress", done: "Compressed 2 images" },
  { id: "convert", setup: `#convert-format .segment[data-value="webp"]`, done: "Converted 2 images" },
  { id: "rotate" },
  { id: "crop" },
  { id: "watermark" },
  { id: "split", done: "Split 2 images" },
  { id: "exif" },
];

for (const tool of TOOLS) {
  test(`${tool.id}: a broken file among good ones is marked at intake and left out of the run`, async () => {
    const ws = `section.workspace[data-tool="${tool.id}"]`;
    const folder = join(pictures, `broken-${tool.id}`);
    await writeImages(app, [{ path: join(folder, "one.jpg"), width: 90, height: 60 }, { path: join(folder, "two.jpg"), width: 60, height: 90 }]);
    writeFileSync(join(folder, "broken.jpg"), brokenJpeg());
    // The reader's own words for it, as the back end's probe gives them.
    const [probe] = (await app.invoke("probe_images", { paths: [join(folder, "broken.jpg")] })).ok;
    assert.match(probe.error, /^cannot decode image: /);
    await openTool(tool.id, ws);
    await dismissToasts();
    await app.shell("test.drop", { paths: ["one.jpg", "broken.jpg", "two.jpg"].map((name) => join(folder, name)), phase: "drop" });
    assert.equal(await toast("Added"), "Added 3 images");
    await app.until(`return document.querySelectorAll(${js(`${ws} [data-item-id]`)}).length === 3`, "three cards");
    const shown = await cards(ws);
    assert.deepEqual([shown["broken.jpg"].note, shown["broken.jpg"].reason, shown["broken.jpg"].mark],
      ["Can't read this file", probe.error, probe.error]);
    assert.equal(shown["one.jpg"].note, "");
    assert.equal(shown["two.jpg"].note, "");
    if (!tool.done) return;
    if (tool.setup) await app.click(tool.setup);
    await dismissToasts();
    await app.click(`${ws} [data-action="run"]`);
    assert.match(await toast(tool.done.split(" ")[0]), new RegExp(`^${tool.done}`));
    // The closing toast leaves the footer's totals and the run bar in view.
    const overlaps = await app.eval(`const boxes = (css) => [...document.querySelectorAll(css)].map((e) => e.getBoundingClientRect())
      .filter((r) => r.width > 0 && r.height > 0);
    const meet = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    const toasts = boxes("[data-sonner-toast]");
    return toasts.length > 0 && boxes(${js(`${ws} footer, ${ws} [data-action="run"]`)}).some((f) => toasts.some((t) => meet(t, f)))`);
    assert.equal(overlaps, false);
    const after = await cards(ws);
    assert.deepEqual([after["one.jpg"].status, after["two.jpg"].status], ["done", "done"]);
    assert.deepEqual([after["broken.jpg"].status, after["broken.jpg"].note], ["error", "Can't read this file"]);
    assert.deepEqual(readdirSync(folder).filter((name) => name.startsWith("broken")), ["broken.jpg"], "nothing written of the broken file");
  });
}

test("stitch: a broken file among good ones is named, marked beside the strip and left out of the picture", async () => {
  const ws = `section.workspace[data-tool="stitch"]`;
  const folder = join(pictures, "broken-stitch");
  await writeImages(app, [{ path: join(folder, "one.jpg"), width: 90, height: 60 }, { path: join(folder, "two.jpg"), width: 90, height: 60 }]);
  writeFileSync(join(folder, "broken.jpg"), brokenJpeg());
  const [probe] = (await app.invoke("probe_images", { paths: [join(folder, "broken.jpg")] })).ok;
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="stitch"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${ws}:not([hidden]) [data-action="pick-folder"]`)})`, "the empty stitch workspace");
  await dismissToasts();
  await app.shell("test.drop", { paths: ["one.jpg", "broken.jpg", "two.jpg"].map((name) => join(folder, name)), phase: "drop" });
  assert.equal(await toast("Skipped"), `Skipped 1 unsupported or unreadable filebroken.jpg — The file is damaged or incomplete: ${probe.error}`);
  assert.equal(await toast("Added"), "Added 2 images");
  const marked = await app.until(`const e = document.querySelector(${js(`${ws} [data-testid="unreadable"]`)});
    return e && [e.dataset.name, e.dataset.reason, e.textContent]`, "the marked file");
  assert.deepEqual(marked, ["broken.jpg", probe.error, "Can't read this file"]);
  await app.until(`return document.querySelector(${js(`${ws} [data-testid="stitch-summary"]`)})?.textContent.startsWith("2 imgs")`,
    "two pictures laid out");
  // Repaired and dropped again, it is laid out and no longer marked.
  await writeImages(app, [{ path: join(folder, "broken.jpg"), width: 90, height: 60 }]);
  await dismissToasts();
  await app.shell("test.drop", { paths: [join(folder, "broken.jpg")], phase: "drop" });
  assert.equal(await toast("Added"), "Added 1 image");
  await app.until(`return document.querySelector(${js(`${ws} [data-testid="stitch-summary"]`)})?.textContent.startsWith("3 imgs")`,
    "three pictures laid out");
  assert.equal(await app.eval(`return document.querySelectorAll(${js(`${ws} [data-testid="unreadable"]`)}).length`), 0);
});

test("a file under /tmp picked through the dialog shows its picture; what lies beside it stays closed until dropped", async () => {
  const ws = `section.workspace[data-tool="compress"]`;
  await openTool("compress", ws);
  await writeImages(app, [{ path: join(outside, "picked.jpg"), width: 120, height: 80 }, { path: join(outside, "beside.jpg"), width: 20, height: 20 }]);
  await dismissToasts();
  await app.shell("test.queue_dialog", { answer: [join(outside, "picked.jpg")] });
  await app.click(`${ws} [data-action="pick-files"]`);
  assert.equal(await toast("Added"), "Added 1 image");
  const size = await app.until(`const img = document.querySelector(${js(`${ws} [data-name="picked.jpg"] img.thumb-image.is-loaded`)});
    return img && img.naturalWidth > 0 && [img.naturalWidth, img.naturalHeight]`, "the picked file's thumbnail");
  assert.equal(size[0] / size[1], 1.5);
  const status = (path) => app.eval(`return fetch(${js(`asset://localhost/${encodeURIComponent(path)}`)}).then((r) => r.status)`);
  assert.equal(await status(join(outside, "picked.jpg")), 200);
  assert.equal(await status(join(outside, "beside.jpg")), 403);
  // A drop is a choice as well.
  await dismissToasts();
  await app.shell("test.drop", { paths: [join(outside, "beside.jpg")], phase: "drop" });
  assert.equal(await toast("Added"), "Added 1 image");
  assert.equal(await status(join(outside, "beside.jpg")), 200);
});

test("a run that ends with failures names the first failed file and its reason", async () => {
  const ws = `section.workspace[data-tool="convert"]`;
  const folder = join(pictures, "failing");
  await writeImages(app, ["a", "b", "c"].map((name) => ({ path: join(folder, `${name}.jpg`), width: 40, height: 30 })));
  // Cut off in the middle of their pixels: the headers read well, the decode fails.
  for (const name of ["a.jpg", "b.jpg"]) {
    const bytes = readFileSync(join(folder, name));
    writeFileSync(join(folder, name), bytes.subarray(0, bytes.indexOf(Buffer.from([0xff, 0xda])) + 20));
  }
  await openTool("convert", ws);
  await dismissToasts();
  await app.shell("test.drop", { paths: ["a", "b", "c"].map((name) => join(folder, `${name}.jpg`)), phase: "drop" });
  assert.equal(await toast("Added"), "Added 3 images");
  await app.click(`#convert-format .segment[data-value="webp"]`);
  await dismissToasts();
  await app.click(`${ws} [data-action="run"]`);
  const text = await toast("2 files failed");
  const reason = "cannot decode image: unexpected end of file (truncated image)";
  const shown = await cards(ws);
  assert.deepEqual([shown["a.jpg"].mark, shown["b.jpg"].mark], [reason, reason], "each failed card carries its reason");
  assert.equal(text, `2 files failed` + `a.jpg — The file is damaged or incomplete: ${reason} (and 1 more)`);
  assert.ok(existsSync(join(folder, "c.webp")));
});
