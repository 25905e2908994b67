// The interface in the real window, as a user checks it: home and its groups, pins that
// survive a reload, the settings shortcut, language and theme, the menu's events, a tool's
// model prompt, and screenshots of home and settings in both themes for people to look at.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { startApp } from "./harness.mjs";

const SHOTS = process.env.VELMORA_UI_SCREENSHOTS ?? resolve(import.meta.dirname, "../../build/ui-screenshots");
const DEFAULT_PINS = ["compress", "convert", "crop", "upscale", "remove-bg", "eraser", "cutout", "pipeline"];

let app;
before(async () => {
  // The device-frame server is a closed port on this machine: a catalog check fails offline.
  app = await startApp({ env: { VELMORA_MOCKUPS_URL: "http://127.0.0.1:9" } });
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
});
after(() => app?.stop());

const pins = () => app.eval(`return [...document.querySelectorAll("#tool-rail .rail-pin")].map((e) => e.dataset.tool)`);
const settingsSection = () => app.eval(`return document.querySelector("#settings-dialog")?.dataset.section ?? null`);
async function closeDialogs() {
  await app.eval(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))`);
  await app.until(`return !document.querySelector("[role=dialog]")`, "dialogs closed");
}
async function reloadHome() {
  await app.reload();
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
}
async function shoot(name) {
  mkdirSync(SHOTS, { recursive: true });
  await app.eval(`await document.fonts.ready`);
  writeFileSync(join(SHOTS, `${name}.png`), await app.screenshot());
}

test("home lists the four groups with their cards, and the rail the default pins", async () => {
  const groups = await app.eval(`return [...document.querySelectorAll(".home-group")].map((g) =>
    [g.dataset.group, g.querySelector(".home-group-title").textContent, [...g.querySelectorAll(".tool-card")].map((c) => c.dataset.tool)])`);
  assert.deepEqual(groups, [
    ["ai", "AI Studio6", ["remove-bg", "cutout", "upscale", "eraser", "ecommerce", "outline"]],
    ["layout", "Resize & Layout5", ["crop", "rotate", "stitch", "split", "mockup"]],
    ["format", "Optimize & Format4", ["compress", "convert", "vectorize", "gif-editor"]],
    ["utilities", "Privacy & Utilities5", ["watermark", "face-mosaic", "exif", "rename", "pipeline"]],
  ]);
  assert.equal(await app.text(".view-header-meta"), "20 tools");
  // What Linux users read: the file manager and the computer, never the Mac.
  assert.equal(await app.text(".home-subtitle"), "Pick a tool to start editing. Everything runs locally on your computer.");
  assert.deepEqual(await pins(), DEFAULT_PINS);
  assert.equal(await app.eval(`return document.documentElement.dataset.platform`), "linux");
});

test("pins survive a reload; a broken stored list falls back as it should", async () => {
  await app.click(`.tool-card[data-tool="rotate"] .tool-card-pin`);
  await app.click(`.tool-card[data-tool="convert"] .tool-card-pin`);
  const changed = [...DEFAULT_PINS.filter((t) => t !== "convert"), "rotate"];
  assert.deepEqual(await pins(), changed, "pinning appends, pinning a pinned tool unpins it");
  assert.equal(await app.eval(`return document.querySelector('.tool-card[data-tool="rotate"] .tool-card-pin').getAttribute("aria-label")`),
    "Remove Rotate & Flip from sidebar");
  await reloadHome();
  assert.deepEqual(await pins(), changed);

  for (const [stored, expected] of [
    [`{"compress":1}`, DEFAULT_PINS],
    [`["split","nope","split",5]`, ["split"]],
    [`[]`, []],
    [`not json`, DEFAULT_PINS],
  ]) {
    await app.eval(`localStorage.setItem("velmora-rail-pinned", ${JSON.stringify(stored)})`);
    await reloadHome();
    assert.deepEqual(await pins(), expected, stored);
  }
  await app.eval(`localStorage.removeItem("velmora-rail-pinned")`);
  await reloadHome();
});

test("a pinned tool moves with the arrow keys on its handle, and the order is stored", async () => {
  await app.eval(`document.querySelector('.rail-pin[data-tool="crop"] .rail-handle').focus()`);
  await app.pageKeys("\uE013"); // Arrow Up
  assert.deepEqual((await pins()).slice(0, 3), ["compress", "crop", "convert"]);
  await app.eval(`document.querySelector('.rail-pin[data-tool="compress"] .rail-handle').focus()`);
  await app.pageKeys("\uE013"); // past the top: nothing
  assert.deepEqual(JSON.parse(await app.eval(`return localStorage.getItem("velmora-rail-pinned")`)).slice(0, 3), ["compress", "crop", "convert"]);
  await app.eval(`localStorage.removeItem("velmora-rail-pinned")`);
  await reloadHome();
});

test("a pinned tool drags to a new place; the collapsed rail is stored too", async () => {
  const box = (css) => app.eval(`const r = document.querySelector(${JSON.stringify(css)}).getBoundingClientRect();
    return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2), h: Math.round(r.height) }`);
  const handle = await box(`.rail-pin[data-tool="compress"] .rail-handle`);
  // Small steps with pauses, as a hand moves: the list reorders one place at a time as the row passes its neighbours.
  const moves = [1, 2, 3, 4, 5, 6, 7, 8].flatMap((i) => [
    { type: "pointerMove", duration: 40, x: handle.x, y: handle.y + Math.round(i * handle.h * 0.3) }, { type: "pause", duration: 40 }]);
  await app.wd("POST", app.s("/actions"), { actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [
    { type: "pointerMove", x: handle.x, y: handle.y }, { type: "pointerDown", button: 0 }, { type: "pause", duration: 100 },
    ...moves, { type: "pause", duration: 100 }, { type: "pointerUp", button: 0 }] }] });
  await app.wd("DELETE", app.s("/actions"));
  const moved = await app.until(`const p = JSON.parse(localStorage.getItem("velmora-rail-pinned") ?? "null");
    return p && p[0] !== "compress" && p`, "a new order stored");
  assert.deepEqual(await pins(), moved);
  assert.deepEqual([...moved].sort(), [...DEFAULT_PINS].sort());
  assert.notEqual(moved.indexOf("compress"), 0);

  await app.click("#rail-collapse");
  assert.equal(await app.eval(`return localStorage.getItem("velmora-rail-collapsed")`), "1");
  await reloadHome();
  assert.equal(await app.eval(`return document.querySelector("#tool-rail").classList.contains("is-collapsed")`), true);
  assert.equal(await app.eval(`return document.querySelector("#rail-collapse").getAttribute("aria-label")`), "Expand sidebar");
  await app.click("#rail-collapse");
  await app.eval(`localStorage.removeItem("velmora-rail-pinned")`);
  await reloadHome();
});

test("Ctrl+, opens the settings at Appearance, from the keyboard and from the menu; open on Models it stays there", async () => {
  await app.pressKeys("ctrl+comma"); // through GTK: the menu's accelerator
  await app.until(`return document.querySelector("#settings-dialog")`, "the settings");
  assert.equal(await settingsSection(), "appearance");
  await app.click(`.settings-nav-item[data-section="models"]`);
  await app.pageKeys("\uE009", ","); // straight to the page
  await app.shell("test.activate_menu", { id: "settings" });
  await app.until(`return document.querySelectorAll(".model-row").length > 0`, "the model rows");
  assert.equal(await settingsSection(), "models");
  await closeDialogs();
  await app.pageKeys("\uE009", ",");
  await app.until(`return document.querySelector("#settings-dialog")`, "the settings");
  assert.equal(await settingsSection(), "appearance");
  await closeDialogs();
});

test("the device-frame block shows what the back end answers", async () => {
  await app.click("#rail-settings");
  assert.match(await app.text("#mockup-cache-summary"), /^Catalog v2026\.12\.11\.0233 · 0 frames cached · /);
  assert.equal(await app.eval(`return document.querySelector("#mockup-cache-clear").disabled`), true);
  await app.click("#mockup-cache-sync");
  assert.match(await app.text("[data-sonner-toast][data-type=error]"), /^Network error while syncing device catalog: /);
  await closeDialogs();
});

test("the theme choice colours the page and the window, and is stored for the first frame", async () => {
  await app.click("#rail-settings");
  await app.click(`#settings-theme [data-value="dark"]`);
  await app.until(`return document.documentElement.classList.contains("dark")`, "dark");
  assert.deepEqual(await app.shell("window.theme"), { ok: "dark" });
  assert.equal(readFileSync(join(app.home, "config", "app.velmora.desktop", "window-theme"), "utf8").trim(), "dark");
  await closeDialogs();
  await reloadHome();
  // The page's inline script sets the class before any module or style sheet loads.
  const page = await app.eval(`return (await fetch("/index.html")).text()`);
  const inline = page.indexOf(`localStorage.getItem("velmora-theme")`);
  assert.ok(inline > 0 && inline < page.indexOf("<script type=\"module\"") && inline < page.indexOf("rel=\"stylesheet\""));
  assert.deepEqual(await app.eval(`const root = document.documentElement; return [root.classList.contains("dark"),
    document.querySelector('meta[name="theme-color"]').content, getComputedStyle(root).backgroundColor]`), [true, "#000000", "rgb(0, 0, 0)"]);
  await app.click("#rail-settings");
  await app.click(`#settings-theme [data-value="light"]`);
  await app.until(`return document.documentElement.classList.contains("light")`, "light");
  assert.deepEqual(await app.shell("window.theme"), { ok: "light" });
  await closeDialogs();
});

test("a language chosen in the settings sets lang and data-locale and survives a reload; ?lang= wins for the page only", async () => {
  await app.click("#rail-settings");
  await app.click("#settings-language");
  await app.click(`.select-item[data-value="de"]`);
  const marks = `return [document.documentElement.lang, document.documentElement.dataset.locale]`;
  await app.until(`return document.documentElement.lang === "de"`, "German");
  assert.deepEqual(await app.eval(marks), ["de", "de"]);
  await closeDialogs();
  await reloadHome();
  assert.deepEqual(await app.eval(marks), ["de", "de"]);
  assert.equal(await app.eval(`return localStorage.getItem("velmora-locale")`), "de");

  await app.eval(`window.__beforeReload = true; location.href = "/index.html?lang=pt"`);
  await app.until(`return !window.__beforeReload && document.querySelectorAll(".tool-card").length === 20`, "the new page");
  assert.deepEqual(await app.eval(marks), ["pt-BR", "pt"]);
  assert.equal(await app.eval(`return localStorage.getItem("velmora-locale")`), "de", "the stored choice is untouched");

  await app.eval(`localStorage.setItem("velmora-locale", "en"); window.__beforeReload = true; location.href = "/index.html"`);
  await app.until(`return !window.__beforeReload && document.documentElement.lang === "en"`, "English again");
});

test("the menu's about item shows the version and platform the back end reports", async () => {
  await app.until(`return document.querySelectorAll(".tool-card").length === 20`);
  await app.shell("test.activate_menu", { id: "about" });
  assert.equal(await app.text("#about-dialog #about-version"), "Version 1.0.5");
  assert.equal(await app.text("#about-dialog #about-platform"), "Linux · x86_64");
  assert.equal(await app.text("#about-dialog .about-tagline"), "Local-first image studio for Linux.");
  await closeDialogs();
});

test("opening a tool without its model offers the download; Later closes it and the tool stays open", async () => {
  await app.click(`.tool-card[data-tool="remove-bg"] .tool-card-open`);
  await app.until(`return document.querySelector("#model-prompt")`, "the model prompt");
  assert.equal(await app.text("#model-prompt .model-row-name"), "BiRefNet_lite");
  assert.equal(await app.text("#model-prompt .button.is-primary"), "Download (88 MB)");
  await app.eval(`[...document.querySelectorAll("#model-prompt .button")].find((b) => b.textContent === "Later").click()`);
  await app.until(`return !document.querySelector("#model-prompt")`, "the prompt closed");
  assert.equal(await app.eval(`return document.querySelector('.workspace[data-tool="remove-bg"]:not([hidden]) h1')?.textContent`), "Remove Background");
  assert.equal(await app.eval(`return document.querySelector('.rail-pin[data-tool="remove-bg"] .rail-item').getAttribute("aria-current")`), "page");
  await app.click("#rail-home");
  await app.until(`return document.querySelector("#home") && document.querySelector('.workspace[data-tool="remove-bg"][hidden]')`,
    "home, with the tool kept mounted and hidden");
});

test("every tool is in this build: no card says it is not available once the back end has answered", async () => {
  await app.click("#rail-home");
  // The probes answer in milliseconds; an unbuilt tool would be marked by then.
  await app.eval(`await new Promise((r) => setTimeout(r, 500))`);
  assert.equal(await app.eval(`return document.querySelectorAll(".tool-card").length`), 20);
  assert.deepEqual(await app.eval(`return [...document.querySelectorAll(".tool-card[data-unavailable]")].map((c) => c.dataset.tool)`), []);
});

test("screenshots of home and settings, light and dark", async () => {
  for (const theme of ["light", "dark"]) {
    await app.eval(`localStorage.setItem("velmora-theme", "${theme}")`);
    await reloadHome();
    await shoot(`home-${theme}`);
    await app.click("#rail-settings");
    await app.until(`return document.querySelector("#mockup-cache-summary")`);
    await shoot(`settings-appearance-${theme}`);
    await app.click(`.settings-nav-item[data-section="models"]`);
    await app.until(`return document.querySelectorAll(".model-row").length > 0`);
    await shoot(`settings-models-${theme}`);
    await closeDialogs();
  }
  await app.eval(`localStorage.removeItem("velmora-theme")`);
});
