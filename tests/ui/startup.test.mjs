// Start-up with state already on disk: the saved window theme, the page's stored theme before its
// first frame, and an update feed on 127.0.0.1 that the silent check finds.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { sleep, startApp } from "./harness.mjs";

let app;
let feed;

// A first run chooses the dark theme in the page (which stores it and sends it to the window);
// the second run starts on the same folders, with the theme file as a person may have left it.
before(async () => {
  feed = createServer((req, res) => {
    if (req.url !== "/releases/latest.json") return res.writeHead(404).end();
    res.setHeader("content-type", "application/json");
    res.end(JSON.stringify({ version: "1.0.6", date: "2026-01-31", notes: "Faster exports",
      builds: { "linux-x86_64": { url: "http://127.0.0.1:1/never", signature: "x" } } }));
  });
  await new Promise((r) => feed.listen(0, "127.0.0.1", r));
  const home = mkdtempSync(join(tmpdir(), "velmora-ui-"));
  const first = await startApp({ home });
  try {
    await first.eval(`localStorage.setItem("velmora-theme", "dark")`);
    await sleep(2000); // the web view writes its storage to disk about once a second
  } finally {
    await first.stop();
  }
  writeFileSync(join(home, "config", "app.velmora.desktop", "window-theme"), "dark\n");
  app = await startApp({ home, env: { VELMORA_UPDATES_URL: `http://127.0.0.1:${feed.address().port}` } });
  app.ownsHome = true;
});

after(async () => {
  await app?.stop();
  feed?.close();
});

async function waitUntil(probe, timeoutMs = 5000) {
  for (const end = Date.now() + timeoutMs; Date.now() < end && !probe();) await sleep(50);
}

const theme = `const root = document.documentElement;
  return [["light", "dark"].filter((c) => root.classList.contains(c)).join(),
          document.querySelector('meta[name="theme-color"]').content, getComputedStyle(root).backgroundColor]`;

test("the saved theme word, trimmed, is applied to the window; the page's stored choice paints it dark", async () => {
  assert.deepEqual(await app.shell("window.theme"), { ok: "dark" });
  assert.equal(await app.eval(`return matchMedia("(prefers-color-scheme: dark)").matches`), true);
  assert.deepEqual(await app.eval(theme), ["dark", "#000000", "rgb(0, 0, 0)"]);
});

test("the page's stored theme decides its first frame and the window follows", async () => {
  await app.eval(`localStorage.setItem("velmora-theme", "light")`);
  await app.reload();
  assert.deepEqual(await app.eval(theme), ["light", "#FFFFFF", "rgb(255, 255, 255)"], "light stays light on a dark window");
  await app.until(`return (await window.__VELMORA__.shell("window.theme")) === "light"`, "the window in light");
  await app.eval(`localStorage.setItem("velmora-theme", "nonsense")`);
  await app.reload();
  const saved = join(app.home, "config", "app.velmora.desktop", "window-theme");
  await waitUntil(() => readFileSync(saved, "utf8") === "system");
  assert.equal(readFileSync(saved, "utf8"), "system", "an unknown word means system");
});

test("the silent check after start finds the update and the rail offers it", async () => {
  const badge = await app.until(`return document.querySelector("#update-badge")?.textContent`, "the badge", 15000);
  assert.equal(badge, "New versionv1.0.6");
  await app.click("#update-badge");
  assert.equal(await app.text("#update-dialog .modal-title"), "Update available");
  assert.equal(await app.text("#update-dialog .update-notes"), "Faster exports");
  await app.eval(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))`);
  await app.until(`return !document.querySelector("#update-dialog")`, "the dialog closed");
  await app.shell("test.activate_menu", { id: "check-for-updates" }); // the menu opens it again, without a new check
  assert.equal(await app.text("#update-dialog .modal-title"), "Update available");
  await app.eval(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))`);
});

test("the updater reads the feed of the configured server", async () => {
  assert.deepEqual(await app.eval(`return window.__VELMORA__.updater.check({ timeoutMs: 5000 })`), {
    currentVersion: "1.0.5", version: "1.0.6", date: "2026-01-31", body: "Faster exports",
  });
  const failed = await app.eval(`return window.__VELMORA__.updater.download().then(() => "installed?", (e) => e)`);
  assert.match(failed, /^request to http:\/\/127\.0\.0\.1:1\/never failed/);
  assert.deepEqual(await app.shell("updater.install"), { error: "no verified update to install: download it first" });
});
