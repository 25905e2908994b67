// The same interface opened in a plain browser (browser preview): no bridge, so what needs the
// desktop application says so, and nothing but the page's own files is ever requested.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { existsSync, readFileSync } from "node:fs";
import { dirname, extname, join, normalize, resolve } from "node:path";
import { APP, MINIBROWSER, startApp } from "./harness.mjs";

const DIST = process.env.VELMORA_UI_DIST ?? resolve(dirname(APP), "../ui-dist");
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml",
  ".woff2": "font/woff2", ".woff": "font/woff", ".png": "image/png" };

let server;
let app;
const requests = [];

before(async () => {
  server = createServer((req, res) => {
    const path = new URL(req.url, "http://x").pathname;
    const file = normalize(join(DIST, path === "/" ? "index.html" : path));
    const served = req.method === "GET" && file.startsWith(DIST) && existsSync(file);
    requests.push({ method: req.method, path, served });
    if (!served) return res.writeHead(404).end();
    res.setHeader("content-type", TYPES[extname(file)] ?? "application/octet-stream");
    res.end(readFileSync(file));
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  app = await startApp({ binary: MINIBROWSER, url: `http://127.0.0.1:${server.address().port}/` });
  await app.wd("POST", app.s("/window/rect"), { width: 1400, height: 900 });
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`, "home");
});

after(async () => {
  await app?.stop();
  server?.close();
});

const closeDialogs = async () => {
  await app.eval(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))`);
  await app.until(`return !document.querySelector("[role=dialog]")`, "dialogs closed");
};

test("the page has no bridge and shows the desktop-only texts", async () => {
  assert.equal(await app.eval(`return "__VELMORA__" in window`), false);
  await app.click("#rail-settings");
  assert.equal(await app.eval(`return document.querySelector("#mockup-cache")`), null, "no device-frame cache outside the app");
  await app.click(`.settings-nav-item[data-section="models"]`);
  assert.equal(await app.text("#settings-dialog .settings-note"), "Model downloads are only available in the desktop app.");
  assert.deepEqual(await app.eval(`return [...document.querySelectorAll("#settings-dialog .model-row .button")].map((b) => b.disabled)`),
    [true, true, true, true], "the built-in list of four entries, none downloadable");
  await app.click(`.settings-nav-item[data-section="about"]`);
  await app.click(`#settings-dialog .about-check`);
  assert.equal(await app.text("#update-dialog .update-body"), "App updates are only available in the desktop app.");
  await closeDialogs();

  await app.click(`.tool-card[data-tool="remove-bg"] .tool-card-open`);
  assert.equal(await app.text("#model-prompt .settings-hint"), "Model downloads are only available in the desktop app.");
  assert.equal(await app.eval(`return document.querySelector("#model-prompt .button.is-primary").disabled`), true);
  await closeDialogs();
});

test("a language module comes from the page's own files", async () => {
  await app.click("#rail-settings");
  await app.click("#settings-language");
  await app.click(`.select-item[data-value="ja"]`);
  await app.until(`return document.documentElement.lang === "ja"`, "Japanese");
  await closeDialogs();
  assert.ok(requests.some((r) => /^\/assets\/ja-[\w-]{8}\.js$/.test(r.path)));
});

test("nothing but the page's own files was requested", () => {
  assert.deepEqual(requests.filter((r) => !r.served), []);
  assert.ok(requests.every((r) => r.method === "GET"));
});
