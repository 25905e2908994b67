// Start-up with state already on disk: the saved window theme, the page's stored theme before its
// first frame, and an update feed on 127.0.0.1.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startApp } from "./harness.mjs";

let app;
let feed;

before(async () => {
  feed = createServer((req, res) => {
    if (req.url !== "/releases/latest.json") return res.writeHead(404).end();
    res.setHeader("content-type", "application/json");
    res.end(JSON.stringify({ version: "1.0.6", date: "2026-01-31", notes: "Faster exports",
      builds: { "linux-x86_64": { url: "http://127.0.0.1:1/never", signature: "x" } } }));
  });
  await new Promise((r) => feed.listen(0, "127.0.0.1", r));
  app = await startApp({
    env: { VELMORA_UPDATES_URL: `http://127.0.0.1:${feed.address().port}` },
    prepare: (home) => {
      const config = join(home, "config", "app.velmora.desktop");
      mkdirSync(config, { recursive: true });
      writeFileSync(join(config, "window-theme"), "dark\n");
    },
  });
});

after(async () => {
  await app?.stop();
  feed?.close();
});

test("the saved theme word, trimmed, is applied before the window is shown", async () => {
  assert.deepEqual(await app.shell("window.theme"), { ok: "dark" });
  assert.equal(await app.eval(`return matchMedia("(prefers-color-scheme: dark)").matches`), true);
});

test("the page's stored theme decides its first frame", async () => {
  await app.eval(`localStorage.setItem("velmora-theme", "light")`);
  await app.reload();
  assert.deepEqual(await app.eval(`return [document.documentElement.className,
    document.querySelector('meta[name="theme-color"]').content, getComputedStyle(document.documentElement).backgroundColor]`),
    ["light", "#FFFFFF", "rgb(255, 255, 255)"], "light stays light on a dark desktop");
  await app.eval(`localStorage.setItem("velmora-theme", "system")`);
  await app.reload();
  assert.deepEqual(await app.eval(`return [document.documentElement.className, getComputedStyle(document.documentElement).backgroundColor]`),
    ["dark", "rgb(0, 0, 0)"]);
});

test("the updater reads the feed of the configured server", async () => {
  assert.deepEqual(await app.eval(`return window.__VELMORA__.updater.check({ timeoutMs: 5000 })`), {
    currentVersion: "1.0.5", version: "1.0.6", date: "2026-01-31", body: "Faster exports",
  });
  const failed = await app.eval(`return window.__VELMORA__.updater.download().then(() => "installed?", (e) => e)`);
  assert.match(failed, /^request to http:\/\/127\.0\.0\.1:1\/never failed/);
  assert.deepEqual(await app.shell("updater.install"), { error: "no verified update to install: download it first" });
});
