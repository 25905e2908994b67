// Without a connection: a model download and the default device's frame fail in plain words with
// a retry, the library's text below; the mockup stage still shows the screenshot and offers the
// frames that need no download.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { createServer } from "node:http";
import { startApp } from "./harness.mjs";

const WS = `section.workspace[data-tool="mockup"]`;
const UPSCALE = `#settings-dialog .model-row[data-entry="upscale-nomos-webphoto-realplksr-fp16"]`;
const OFFLINE = "Couldn't reach the download server. Check your internet connection, then retry.";
const js = JSON.stringify;
let app;
let pictures;
let nowhereServer;

before(async () => {
  // A server that hangs up on every request before answering, as a dropped connection does;
  // held open so that no other test's server takes its port meanwhile.
  nowhereServer = createServer((req) => req.socket.destroy());
  await new Promise((resolve) => nowhereServer.listen(0, "127.0.0.1", resolve));
  const nowhere = `http://127.0.0.1:${nowhereServer.address().port}`;
  app = await startApp({ env: { VELMORA_MODELS_URL: nowhere, VELMORA_MOCKUPS_URL: nowhere } });
  pictures = join(app.home, "Pictures");
  mkdirSync(pictures, { recursive: true });
  execFileSync("/usr/bin/python3", ["-c", `import sys; from PIL import Image; Image.new("RGB", (240, 440), (30, 170, 90)).save(sys.argv[1])`,
    join(pictures, "shot.png")]);
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  await app.eval(`window.__toasts = [];
    new MutationObserver(() => {
      for (const t of document.querySelectorAll("[data-sonner-toast]")) {
        const seen = { type: t.dataset.type, text: t.textContent, id: t.dataset.index + t.textContent };
        if (!window.__toasts.some((s) => s.id === seen.id)) window.__toasts.push(seen);
      }
    }).observe(document.body, { subtree: true, childList: true, characterData: true })`);
});

after(async () => {
  await app?.stop();
  nowhereServer?.close();
});

test("a model download offline says so in plain words, with a retry and the library's text below", async () => {
  await app.click("#rail-settings");
  await app.click(`.settings-nav-item[data-section="models"]`);
  await app.eval(`document.querySelector(${js(`${UPSCALE} .button.is-primary`)}).click()`);
  const row = await app.until(`return document.querySelector(${js(`${UPSCALE} [data-testid="model-offline"]`)})?.textContent`, "the offline row");
  assert.ok(row.startsWith(`${OFFLINE} Retry`), row);
  assert.match(row, /network request failed: /);
  const toast = await app.until(`return window.__toasts.find((t) => t.type === "error")?.text`, "the error toast");
  assert.ok(toast.includes(OFFLINE) && toast.includes("Retry"), toast);
  // Retry asks again: a second failure toast follows.
  await app.eval(`window.__toasts = []; document.querySelector(${js(`${UPSCALE} [data-testid="model-offline"] button`)}).click()`);
  await app.until(`return window.__toasts.some((t) => t.type === "error")`, "the second attempt's toast");
  await app.pageKeys("\uE00C");
});

test("the default device's frame offline: the stage names it, keeps the screenshot and offers Web and No frame", async () => {
  await app.click("#rail-home");
  await app.click(`.tool-card[data-tool="mockup"] .tool-card-open`);
  await app.until(`return document.querySelector(${js(`${WS}:not([hidden]) [data-action="pick-files"]`)})`, "the empty mockup workspace");
  await app.shell("test.queue_dialog", { answer: join(pictures, "shot.png") });
  await app.click(`${WS} [data-action="pick-files"]`);
  const note = await app.until(`return document.querySelector(${js(`${WS} [data-testid="frame-offline"]`)})?.textContent`,
    "the offline note", 30000);
  const device = await app.eval(`return document.querySelector('[data-testid="stage-label"]').textContent.split(" · ").pop()`);
  assert.ok(device.length > 0);
  assert.ok(note.startsWith(`The ${device} frame couldn't be downloaded. ${OFFLINE}`), note);
  assert.match(note, /Frames that need no download:\s*Web\s*No Frame\s*Retry/);
  assert.match(note, /Failed downloading device asset \S+: /);
  // The screenshot's colour at the centre of the stage.
  const centre = await app.until(`const c = document.querySelector("#mockup-preview");
    const d = c.getContext("2d").getImageData(c.width >> 1, c.height >> 1, 1, 1).data;
    return d[1] > 150 && d[0] < 60 && [d[0], d[1], d[2]]`, "the screenshot on the stage");
  assert.ok(centre[1] > 150);
  await app.click(`${WS} [data-testid="frame-offline"] [data-category="browser"]`);
  await app.until(`return !document.querySelector(${js(`${WS} [data-testid="frame-offline"]`)})`, "the note gone with a frame that needs no download");
});
