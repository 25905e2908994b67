// The real window: the page from the asset table, commands and events through the page bridge,
// the capability, blocked navigation, the maximised window, dialogs and file drops.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { writeFileSync, readFileSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { startApp, sleep } from "./harness.mjs";

async function waitUntil(probe, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value || Date.now() > end) return value;
    await sleep(50);
  }
}

let app;
let remote;
const remoteHits = [];

before(async () => {
  remote = createServer((req, res) => {
    remoteHits.push(req.url);
    res.end("<html><body><script>window.reached = true</script>remote</body></html>");
  });
  await new Promise((r) => remote.listen(0, "127.0.0.1", r));
  app = await startApp();
  // The page has asked app_info and subscribed to the menu's events.
  await app.until(`return document.documentElement.dataset.platform === "linux" && document.querySelector("#tool-rail")`);
});

after(async () => {
  await app?.stop();
  remote?.close();
});

test("the page comes from the asset table", async () => {
  assert.equal(await app.eval("return location.href"), "velmora://localhost/index.html");
  const script = await app.eval(`const s = document.querySelector("script[type=module]");
    const r = await fetch(s.src); return [new URL(s.src).pathname, r.status, r.headers.get("content-type"),
    r.headers.get("access-control-allow-origin")]`);
  assert.match(script[0], /^\/assets\/index-[\w-]{8}\.js$/);
  assert.deepEqual(script.slice(1), [200, "text/javascript", "velmora://localhost"]);
  // A path without an entry shows the interface; so does one with a query.
  assert.equal(await app.eval(`return (await fetch("/no/such/page?x=1")).text()`), await app.eval(`return (await fetch("/")).text()`));
});

test("application commands answer, or fail with the back end's text exactly", async () => {
  const info = await app.eval(`return JSON.stringify(await window.__VELMORA__.invoke("app_info"))`);
  assert.match(info, /^\{"name":"Velmora","version":"1\.0\.5","os":"linux","arch":"x86_64","webkitgtkVersion":"[\d.]+"\}$/);
  assert.deepEqual(await app.invoke("file_meta", {}), { error: "command file_meta missing required key path" });
  assert.deepEqual(await app.invoke("no_such_command"), { error: "Command no_such_command not found" });
  assert.deepEqual(await app.invoke("open_external_url", { url: "file:///etc/passwd" }), {
    error: "only http://, https://, and mailto: URLs are allowed",
  });
});

test("events reach the page: a menu item and an emitted event", async () => {
  assert.deepEqual(await app.shell("test.activate_menu", { id: "settings" }), { ok: null });
  await app.until(`return document.querySelector("#settings-dialog")`, "the settings");
  await app.eval(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))`);
  const got = await app.eval(`const got = [];
    const unlisten = await window.__VELMORA__.listen("velmora://custom", (p) => got.push(p));
    await window.__VELMORA__.shell("event.emit", { event: "velmora://custom", payload: { n: 1 } });
    for (let i = 0; i < 1000 && got.length === 0; i++) await new Promise((r) => setTimeout(r, 10));
    unlisten();
    await window.__VELMORA__.shell("event.emit", { event: "velmora://custom", payload: { n: 2 } });
    await new Promise((r) => setTimeout(r, 100));
    return got;`);
  assert.deepEqual(got, [{ n: 1 }], "nothing arrives after unlisten");
});

test("a shell command outside the capability is refused before it runs", async () => {
  const before = await app.shell("window.inner_size");
  assert.deepEqual(await app.shell("window.set_size", { width: 400, height: 300 }), {
    error: "shell command window.set_size is not allowed for window main",
  });
  assert.deepEqual(await app.shell("window.inner_size"), before);
  assert.deepEqual(await app.shell("shell.open", { path: "https://velmora.app" }), {
    error: "shell command shell.open is not allowed for window main",
  });
});

test("navigation to a remote page is blocked, in the page and in frames", async () => {
  const url = `http://127.0.0.1:${remote.address().port}/`;
  const where = await app.eval(`location.href = ${JSON.stringify(url)};
    await new Promise((r) => setTimeout(r, 800)); return location.href`);
  assert.equal(where, "velmora://localhost/index.html");
  await app.eval(`const f = document.createElement("iframe"); f.src = ${JSON.stringify(url + "frame")};
    document.body.appendChild(f); await new Promise((r) => setTimeout(r, 800)); f.remove();
    window.open(${JSON.stringify(url + "popup")}); await new Promise((r) => setTimeout(r, 300));`);
  assert.deepEqual(remoteHits, [], "the remote server never saw a request");
});

test("the window is shown maximised, at least 1120 x 720", async () => {
  assert.deepEqual(await app.shell("window.is_maximized"), { ok: true });
  assert.deepEqual(await app.shell("window.is_visible"), { ok: true });
  const { ok: size } = await app.shell("window.inner_size");
  assert.equal(size.width, 1600, "as wide as the screen");
});

test("un-maximised the window is 1360 x 860, centred, and never smaller than 1120 x 720", async () => {
  await app.shell("window.toggle_maximize");
  const rect = await waitUntil(async () => {
    const r = await app.wd("GET", app.s("/window/rect"));
    return r.width === 1360 && r;
  });
  assert.equal(rect.height, 860);
  assert.equal(rect.x, (1600 - 1360) / 2);
  assert.deepEqual(await app.shell("window.is_maximized"), { ok: false });
  const shrunk = await app.wd("POST", app.s("/window/rect"), { width: 600, height: 400 });
  assert.deepEqual([shrunk.width, shrunk.height], [1120, 720]);
  await app.shell("window.toggle_maximize");
  await waitUntil(async () => (await app.shell("window.is_maximized")).ok);
});

test("dialogs answer what the test queued, null once the queue is empty", async () => {
  await app.shell("test.queue_dialog", { answer: ["/home/u/a.png", "/home/u/b.jpg"] });
  assert.deepEqual(await app.eval(`return window.__VELMORA__.dialog.open({ multiple: true })`), ["/home/u/a.png", "/home/u/b.jpg"]);
  assert.equal(await app.eval(`return window.__VELMORA__.dialog.save({ defaultPath: "out.png" })`), null);
});

test("dropped files reach the page with their paths", async () => {
  const events = await app.eval(`const seen = [];
    const ends = await Promise.all(["enter", "over", "drop", "leave"].map((p) =>
      window.__VELMORA__.listen("velmora://drag-" + p, (payload) => seen.push([p, payload]))));
    await window.__VELMORA__.shell("test.drop", { paths: ["/home/u/a b#1%.png", "/home/u/写真.jpg"], x: 30, y: 40 });
    await window.__VELMORA__.shell("test.drop", { phase: "leave", paths: [] });
    for (let i = 0; i < 1000 && seen.length < 3; i++) await new Promise((r) => setTimeout(r, 10));
    ends.forEach((end) => end());
    return seen;`);
  const paths = ["/home/u/a b#1%.png", "/home/u/写真.jpg"];
  assert.deepEqual(events, [
    ["enter", { paths, position: { x: 30, y: 40 } }],
    ["drop", { paths, position: { x: 30, y: 40 } }],
    ["leave", null],
  ]);
});

test("local images load by path inside the scope only, readable by a canvas", async () => {
  const pictures = join(app.home, "Pictures");
  mkdirSync(pictures, { recursive: true });
  // A 1x1 red PNG.
  const png = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==", "base64");
  writeFileSync(join(pictures, "red #1 100%.png"), png);
  const pixel = await app.eval(`const img = new Image(); img.crossOrigin = "anonymous";
    img.src = window.__VELMORA__.convertFileSrc(${JSON.stringify(join(pictures, "red #1 100%.png"))});
    await img.decode(); const c = document.createElement("canvas"); c.width = c.height = 1;
    const g = c.getContext("2d"); g.drawImage(img, 0, 0); return Array.from(g.getImageData(0, 0, 1, 1).data)`);
  assert.deepEqual(pixel, [255, 0, 0, 255]);
  writeFileSync(join(pictures, "notes.txt"), "not an image");
  const refused = await app.eval(`return Promise.all(["/etc/passwd", ${JSON.stringify(join(pictures, "notes.txt"))}]
    .map(async (p) => (await fetch(window.__VELMORA__.convertFileSrc(p))).status))`);
  assert.deepEqual(refused, [403, 403]);
});

test("set_window_theme writes the word and applies it at once", async () => {
  assert.deepEqual(await app.invoke("set_window_theme", { theme: "dark" }), { ok: null });
  // The web view hears of the new scheme on its own process's next turn, not within the answer.
  assert.equal(await app.until(`return matchMedia("(prefers-color-scheme: dark)").matches`, "the dark scheme"), true);
  // The page, which follows the system, repaints on hearing it and leaves the window's choice alone.
  // The change event comes with the page's next rendering update, which a busy machine can hold back
  // well after the query itself reads dark.
  assert.equal(await app.until(`return document.documentElement.classList.contains("dark")`, "the dark page"), true);
  assert.equal(readFileSync(join(app.home, "config", "app.velmora.desktop", "window-theme"), "utf8"), "dark");
  assert.deepEqual(await app.shell("window.theme"), { ok: "dark" });
  assert.deepEqual(await app.invoke("set_window_theme", { theme: "light" }), { ok: null });
  assert.deepEqual(await app.shell("window.theme"), { ok: "light" });
});

test("bad messages from the page get an error answer, never a crash", async () => {
  const answers = await app.eval(`const post = (m) => window.webkit.messageHandlers.velmora.postMessage(m)
      .then((t) => JSON.parse(t).error, (e) => "rejected: " + e.message);
    return [await post("{not json"), await post("x".repeat(40 * 1024 * 1024)), await post(42)]`);
  assert.match(answers[0], /^message from the page is not JSON/);
  assert.match(answers[1], /^message from the page is too large/);
  assert.equal(answers[2], "rejected: message from the page must be a JSON text");
  assert.deepEqual(await app.invoke("app_info").then((r) => Object.keys(r.ok).length), 5);
});

test("copy_image puts PNG data, or a reference to any other file, on the clipboard", async () => {
  const pictures = join(app.home, "Pictures");
  mkdirSync(pictures, { recursive: true });
  const png = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==", "base64");
  writeFileSync(join(pictures, "dot.PNG"), png);
  writeFileSync(join(pictures, "scan.tiff"), "II*\0");
  assert.deepEqual(await app.invoke("copy_image", { path: join(pictures, "dot.PNG") }), { ok: null });
  assert.deepEqual((await app.shell("test.clipboard")).ok.image, { width: 1, height: 1 });
  assert.deepEqual(await app.invoke("copy_image", { path: join(pictures, "scan.tiff") }), { ok: null });
  assert.equal((await app.shell("test.clipboard")).ok.uriList, `file://${pictures}/scan.tiff\r\n`);
  const missing = await app.invoke("copy_image", { path: join(pictures, "gone.png") });
  assert.match(missing.error, /^cannot copy image: .*No such file/);
});

test("the menu's accelerators reach the page as their events: Ctrl+, and Ctrl+?", async () => {
  for (const [keys, event] of [["ctrl+comma", "velmora://show-settings"], ["ctrl+question", "velmora://open-docs"]]) {
    await app.eval(`window.__seen = 0;
      window.__end = await window.__VELMORA__.listen(${JSON.stringify(event)}, () => window.__seen++)`);
    await app.pressKeys(keys);
    const seen = await app.eval(`for (let i = 0; i < 1000 && !window.__seen; i++) await new Promise((r) => setTimeout(r, 10));
      window.__end(); return window.__seen`);
    assert.equal(seen, 1, keys);
  }
});

test("a real drag of files from another application reaches the page with their paths", async () => {
  await app.eval(`window.__drops = [];
    window.__dropEnds = await Promise.all(["enter", "drop", "leave"].map((p) =>
      window.__VELMORA__.listen("velmora://drag-" + p, (payload) => window.__drops.push([p, payload && payload.paths]))));`);
  await app.dragFromAnotherApp("file:///home/u/a%20b%231.png\r\nfile://localhost/home/u/%E5%86%99.jpg\r\n");
  const seen = await app.eval(`for (let i = 0; i < 1000 && window.__drops.length < 2; i++) await new Promise((r) => setTimeout(r, 10));
    window.__dropEnds.forEach((end) => end()); return window.__drops`);
  const paths = ["/home/u/a b#1.png", "/home/u/写.jpg"];
  assert.deepEqual(seen, [["enter", paths], ["drop", paths]], "no leave between the enter and the drop");
});
