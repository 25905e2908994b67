// The real file dialogs (test hooks off): typed into as a user would, answered to the page.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";

let app;
before(async () => {
  app = await startApp({ env: { VELMORA_TEST_HOOKS: "0" } });
  mkdirSync(join(app.home, "Pictures"), { recursive: true });
  writeFileSync(join(app.home, "Pictures", "red.png"), "x");
});
after(() => app?.stop());

// Starts the dialog from the page without waiting for its answer.
function fromPage(script) {
  return app.eval(`window.__answer = undefined;
    ${script}.then((a) => { window.__answer = { ok: a }; }, (e) => { window.__answer = { error: String(e) }; });`);
}
async function answer() {
  return app.eval(`for (let i = 0; i < 500 && window.__answer === undefined; i++) await new Promise((r) => setTimeout(r, 10));
    return window.__answer`);
}

test("the open dialog answers the chosen file", async () => {
  await fromPage(`window.__VELMORA__.dialog.open({ title: "Open image", filters: [{ name: "Images", extensions: ["png"] }] })`);
  await app.waitForWindow("Open image");
  await app.pressKeys("ctrl+l");
  await app.typeText(join(app.home, "Pictures", "red.png"));
  await app.pressKeys("Return");
  assert.deepEqual(await answer(), { ok: join(app.home, "Pictures", "red.png") });
});

test("a cancelled dialog answers null", async () => {
  await fromPage(`window.__VELMORA__.dialog.open({ title: "Choose a folder", directory: true })`);
  await app.waitForWindow("Choose a folder");
  await app.pressKeys("Escape");
  assert.deepEqual(await answer(), { ok: null });
});

test("the save dialog answers the typed name in the given folder", async () => {
  await fromPage(`window.__VELMORA__.dialog.save({ title: "Choose where to save", defaultPath: ${JSON.stringify(join(app.home, "Pictures", "out.png"))} })`);
  await app.waitForWindow("Choose where to save");
  await app.pressKeys("Return");
  assert.deepEqual(await answer(), { ok: join(app.home, "Pictures", "out.png") });
});

test("without the test hooks the test commands do not exist", async () => {
  assert.deepEqual(await app.shell("test.queue_dialog", { answer: 1 }), {
    error: "shell command test.queue_dialog is not allowed for window main",
  });
});
