// Model downloads from the settings against a server on 127.0.0.1: progress and cancel, and a
// failed verification shown in the row and a toast.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { startApp } from "./harness.mjs";

const UPSCALE = `#settings-dialog .model-row[data-entry="upscale-nomos-webphoto-realplksr-fp16"]`;
let app;
let server;
let hold = true; // the first request trickles half the body and waits; later ones send a whole (wrong) file
const open = [];

before(async () => {
  server = createServer((req, res) => {
    res.writeHead(200, { "content-length": "4000000" });
    if (hold) {
      let sent = 0;
      const timer = setInterval(() => {
        if (sent >= 2_000_000 || res.destroyed) return clearInterval(timer);
        res.write(Buffer.alloc(100_000, 1));
        sent += 100_000;
      }, 50);
      open.push(res);
      return;
    }
    res.end(Buffer.alloc(4_000_000, 2));
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  app = await startApp({ env: { VELMORA_MODELS_URL: `http://127.0.0.1:${server.address().port}` } });
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  await app.click("#rail-settings");
  await app.click(`.settings-nav-item[data-section="models"]`);
  // Toasts are brief (a cancel's lasts 1.8 s) and a busy driver may poll past one: note each as
  // it appears.
  await app.eval(`window.__toasts = [];
    new MutationObserver(() => {
      for (const t of document.querySelectorAll("[data-sonner-toast]")) {
        const seen = { type: t.dataset.type, text: t.textContent };
        if (!window.__toasts.some((s) => s.type === seen.type && s.text === seen.text)) window.__toasts.push(seen);
      }
    }).observe(document.body, { subtree: true, childList: true, characterData: true })`);
});

after(async () => {
  for (const res of open) res.destroy();
  await app?.stop();
  server?.close();
});

const buttons = () => app.eval(`return [...document.querySelectorAll(${JSON.stringify(UPSCALE + " .button")})].map((b) => b.textContent)`);
const toast = (type) => app.until(`return window.__toasts.find((t) => t.type === ${JSON.stringify(type)})?.text`, `a toast of type ${type}`);

test("a download shows its progress in the row and cancels", async () => {
  await app.eval(`document.querySelector(${JSON.stringify(UPSCALE + " .button.is-primary")}).click()`);
  const badge = await app.until(`const b = document.querySelector(${JSON.stringify(UPSCALE + " .badge.is-busy")});
    return b && /[1-9]/.test(b.textContent) && b.textContent`, "progress in the row");
  assert.match(badge, /^Downloading \d+%$/);
  assert.deepEqual(await buttons(), ["Cancel"]);
  await app.click(`${UPSCALE} .button`);
  assert.equal(await toast("info"), "Download cancelled4xNomosWebPhoto_RealPLKSR");
  await app.until(`return document.querySelector(${JSON.stringify(UPSCALE + " .badge")}).textContent === "Not downloaded"`, "not downloaded");
  assert.deepEqual(await buttons(), ["Download"]);
});

test("a file that fails verification shows the back end's text in the row and a toast, and offers a retry", async () => {
  hold = false;
  await app.click(`${UPSCALE} .button.is-primary`);
  const error = await app.text(`${UPSCALE} .model-row-error`);
  assert.match(error, /^SHA-256 verification failed \(expected 0{64}, got [0-9a-f]{64}\)$/);
  assert.equal(await toast("error"), `Model download failed${error}`);
  assert.deepEqual(await buttons(), ["Retry"]);
});
