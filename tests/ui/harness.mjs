// A harness for driving the real `velmora` window from `node --test`: its own Xvfb display (with a
// small window manager, so maximising means what it does on a desktop), WebKitWebDriver, and one
// WebDriver session whose browser is our executable started with --automation.
//
//   const app = await startApp({ env: {...}, prepare: (home) => ... });   // in before()
//   await app.invoke("app_info")                  // an application command from the page
//   await app.shell("window.is_maximized")        // a shell command from the page
//   await app.eval("return document.title")       // any script in the page
//   await app.stop();                              // in after()
//
// Every app gets fresh XDG folders (app.home) and VELMORA_TEST_HOOKS=1, under which the page may
// call test.queue_dialog {answer}, test.drop {paths, phase?, x?, y?}, test.activate_menu {id} and
// test.clipboard (what the clipboard holds: {image: {width, height} or null, uriList}).
import { execFileSync, spawn } from "node:child_process";
import { copyFileSync, mkdtempSync, mkdirSync, rmSync, existsSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";

const ROOT = resolve(import.meta.dirname, "../..");
export const APP = process.env.VELMORA_APP ?? join(ROOT, "build/bin/velmora");
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export function freePort() {
  return new Promise((done, failed) => {
    const server = createServer();
    server.once("error", failed);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// A probe that throws is asked again; when time runs out, the last refusal is part of the message
// (a page that went blank under the test says so there, not only "timed out").
async function waitFor(what, probe, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    let refused;
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      refused = error;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}${refused ? `: ${refused.message}` : ""}`);
    await sleep(50);
  }
}

// An X display of our own: Xvfb on the first free number, plus metacity as window manager.
// Xvfb picks a free display itself, taking it through its lock file, and writes the number on fd 3
// once it accepts connections. Test files started side by side so never share a display (choosing a
// number here and checking for its socket let two files land on one X server, and the first to
// finish took the other's window with it).
export async function startDisplay() {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", process.env.VELMORA_UI_SCREEN ?? "1600x1000x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
    detached: true,
  });
  let number;
  try {
    number = await new Promise((resolve, reject) => {
      let text = "";
      const timer = setTimeout(() => reject(new Error("Xvfb did not start within 10 s")), 10000);
      xvfb.stdio[3].on("data", (chunk) => {
        text += chunk;
        if (text.includes("\n")) (clearTimeout(timer), xvfb.stdio[3].destroy(), resolve(text.trim()));
      });
      xvfb.on("exit", (code) => (clearTimeout(timer), reject(new Error(`Xvfb ended (${code}) before it took a display`))));
    });
  } catch (error) {
    try { process.kill(-xvfb.pid, "SIGKILL"); } catch {}
    throw error;
  }
  const display = `:${number}`;
  const wm = spawn(process.env.VELMORA_UI_WM ?? "metacity", ["--replace"], {
    stdio: "ignore",
    detached: true,
    env: { ...process.env, DISPLAY: display },
  });
  return { display, processes: [wm, xvfb] };
}

// A plain WebKitGTK browser, for pages opened outside the application.
const GENERATED = join(ROOT, "tests/fixtures/models/generated");

// Copies the generated model `name` (tests/fixtures/models/generate.py, run first when it is
// missing) into the models directory of the folders at `home`, as `as`; answers the installed path.
export function installFixtureModel(home, name, as = name) {
  if (!existsSync(join(GENERATED, name))) execFileSync("/usr/bin/python3", [join(ROOT, "tests/fixtures/models/generate.py"), GENERATED]);
  const dir = join(home, "data/app.velmora.desktop/models");
  mkdirSync(dir, { recursive: true });
  copyFileSync(join(GENERATED, name), join(dir, as));
  return join(dir, as);
}

export const MINIBROWSER = process.env.VELMORA_MINIBROWSER ?? "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

// prepare(home) runs before the app starts, to lay down files such as a saved theme. `binary`
// and `url` drive another browser instead (MINIBROWSER at a page of a local server).
// `home` runs the app on the folders of an earlier one (and leaves them when it stops).
export async function startApp({ env = {}, args = [], prepare, binary = APP, url, home: given } = {}) {
  const home = given ?? mkdtempSync(join(tmpdir(), "velmora-ui-"));
  if (prepare) await prepare(home);
  const { display, processes } = await startDisplay();
  const port = await freePort();
  const driverEnv = {
    ...process.env,
    DISPLAY: display,
    HOME: home,
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
    VELMORA_TEST_HOOKS: "1",
    // Web addresses the page opens (documentation, feedback) go nowhere: xdg-open runs $BROWSER.
    BROWSER: "true",
    ...env,
  };
  delete driverEnv.WAYLAND_DISPLAY;
  if (!("WEBKIT_DISABLE_COMPOSITING_MODE" in env)) delete driverEnv.WEBKIT_DISABLE_COMPOSITING_MODE;
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], { stdio: ["ignore", "ignore", "pipe"], detached: true, env: driverEnv });
  const app = new RunningApp(`http://127.0.0.1:${port}`, home, [driver, ...processes], display);
  // The app's own stderr comes through the driver: a page whose web process ended is named in
  // every later failure, which would otherwise read as an unrelated driver error.
  driver.stderr.setEncoding("utf8");
  driver.stderr.on("data", (text) => {
    for (const line of text.split("\n")) if (line.includes("web process ended")) app.lostPage(line.trim());
  });
  app.ownsHome = given === undefined;
  try {
    await waitFor("WebKitWebDriver", async () => (await app.wd("GET", "/status")).ready, 10000);
    const session = await app.wd(
      "POST",
      "/session",
      { capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] } } } },
      30000,
    );
    app.sessionId = session.sessionId;
    if (url) await app.wd("POST", app.s("/url"), { url });
    await app.waitForPage();
  } catch (error) {
    await app.stop();
    throw error;
  }
  return app;
}

class RunningApp {
  constructor(base, home, processes, display) {
    this.base = base;
    this.display = display;
    this.home = home;
    this.processes = processes;
    this.sessionId = null;
  }

  async wd(method, path, body, timeoutMs = 30000) {
    const response = await fetch(this.base + path, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeoutMs),
    });
    const json = await response.json();
    if (!response.ok) {
      if (/page crash or hang/.test(json.value?.message)) this.lostPage(json.value.message);
      const ended = this.pageEnded ? ` (${this.pageEnded})` : "";
      throw new Error(`${method} ${path}: ${json.value?.error} ${json.value?.message}${ended}`);
    }
    return json.value;
  }

  // Marks this file for the test command, which runs a file whose page was lost once more.
  lostPage(why) {
    if (this.pageEnded) return;
    this.pageEnded = why;
    if (process.env.VELMORA_UI_LOST) writeFileSync(join(process.env.VELMORA_UI_LOST, basename(process.argv[1])), why);
  }

  s(path) {
    return `/session/${this.sessionId}${path}`;
  }

  // Runs an async function body in the page; `done` is not needed: return a value or a promise.
  async eval(body, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(async () => { ${body} }).then(v => done({ ok: v === undefined ? null : v }),
                                                          e => done({ error: String(e && e.message || e) }));`;
    const result = await this.wd("POST", this.s("/execute/async"), { script, args });
    if (result && "error" in result) throw new Error(result.error);
    return result?.ok;
  }

  // Commands from the page, answered or refused as the page sees it: {ok} or {error}.
  async call(kind, command, args = {}) {
    return this.wd("POST", this.s("/execute/async"), {
      script: `const [kind, command, args, done] = arguments;
        window.__VELMORA__[kind](command, args).then(ok => done({ ok: ok === undefined ? null : ok }),
                                                     error => done({ error: String(error) }));`,
      args: [kind, command, args],
    });
  }
  invoke(command, args) {
    return this.call("invoke", command, args);
  }
  shell(command, args) {
    return this.call("shell", command, args);
  }

  async waitForPage() {
    await waitFor("the page", async () => (await this.eval("return document.readyState")) === "complete");
  }

  // Real key presses on the X display (xdotool), as a user's keyboard sends them: unlike the
  // driver's key actions they pass through GTK, so the menu's accelerators see them.
  async pressKeys(...keys) {
    await sleep(50);
    await new Promise((done, failed) =>
      spawn("xdotool", ["key", "--clearmodifiers", ...keys], { env: { ...process.env, DISPLAY: this.display }, stdio: "ignore" })
        .on("exit", (code) => (code === 0 ? done() : failed(new Error(`xdotool exited with ${code}`)))));
  }

  async typeText(text) {
    execFileSync("xdotool", ["type", "--delay", "5", text], { env: { ...process.env, DISPLAY: this.display } });
    await sleep(300); // what was typed settles (a file chooser completes names as they come)
  }

  // Waits for a top-level window of that title to be shown (a dialog, say) and gives it the focus.
  async waitForWindow(title) {
    const env = { ...process.env, DISPLAY: this.display };
    const id = await waitFor(`the window "${title}"`, async () =>
      execFileSync("xdotool", ["search", "--onlyvisible", "--name", title], { env }).toString().trim().split("\n")[0]);
    execFileSync("xdotool", ["windowactivate", "--sync", id], { env });
    await sleep(500);
    return id;
  }

  // Drags the text/uri-list from another application's window onto ours with the X pointer, as a
  // user drags files from a file manager; ends the drop at `to` (screen pixels).
  async dragFromAnotherApp(uriList, to = { x: 900, y: 600 }) {
    const env = { ...process.env, DISPLAY: this.display };
    const run = (...a) => execFileSync("xdotool", a, { env }).toString().trim();
    const source = spawn(join(dirname(APP), "velmora-drag-source"), [uriList], { env, stdio: "ignore" });
    try {
      const id = await waitFor("the drag source's window", async () => run("search", "--sync", "--onlyvisible", "--name", "velmora-drag-source").split("\n")[0]);
      await sleep(300);
      const g = Object.fromEntries(run("getwindowgeometry", "--shell", id).split("\n").map((l) => l.split("=")));
      const from = { x: Number(g.X) + Number(g.WIDTH) / 2, y: Number(g.Y) + Number(g.HEIGHT) / 2 };
      run("mousemove", String(from.x), String(from.y));
      await sleep(100);
      run("mousedown", "1");
      for (let i = 1; i <= 20; i++) {
        run("mousemove", String(Math.round(from.x + ((to.x - from.x) * i) / 20)), String(Math.round(from.y + ((to.y - from.y) * i) / 20)));
        await sleep(25);
      }
      await sleep(200);
      run("mouseup", "1");
      await sleep(300);
    } finally {
      source.kill();
    }
  }

  // Reloads the page and waits for the new document.
  async reload() {
    await this.eval("window.__beforeReload = true; setTimeout(() => location.reload(), 0)");
    await waitFor("the reloaded page", async () =>
      (await this.eval("return !window.__beforeReload && document.readyState === 'complete'")));
  }

  // Clicks the element once it is there and nothing on the page is moving (menus and dialogs
  // open a moment after their trigger and slide into place).
  // A click the driver refuses before dispatching it (the element re-rendered while the page
  // settled, or a toast sliding over it) is tried again on a fresh lookup.
  async click(css) {
    const end = Date.now() + 5000;
    for (;;) {
      const element = await waitFor(css, () => this.find(css), 5000);
      await this.eval(`await Promise.all(document.getAnimations()
        .filter((a) => a.playState === "running" && a.effect?.getTiming().iterations !== Infinity)
        .map((a) => a.finished.catch(() => {})))`);
      try {
        await this.wd("POST", this.s(`/element/${element}/click`), {});
        return;
      } catch (error) {
        // "Could not parse element ..." is the driver's own look at the element (is it a file
        // input?) failing while the page changes under it, before any click is dispatched.
        const refused = /stale element reference|element click intercepted|element not interactable|no such element|Could not (parse|retrieve) element/.test(error.message);
        if (!refused || Date.now() > end) throw error;
        await sleep(50);
      }
    }
  }

  // Key presses through the driver: they reach the page only, not GTK's accelerators.
  async pageKeys(...keys) {
    const down = keys.map((value) => ({ type: "keyDown", value }));
    const up = [...keys].reverse().map((value) => ({ type: "keyUp", value }));
    await this.wd("POST", this.s("/actions"), { actions: [{ type: "key", id: "keyboard", actions: [...down, ...up] }] });
    await this.wd("DELETE", this.s("/actions"));
  }

  // Waits until the page's script returns something truthy, and answers it.
  async until(body, what = body, timeoutMs = 10000) {
    return waitFor(what, () => this.eval(body), timeoutMs);
  }

  async find(css) {
    return (await this.wd("POST", this.s("/element"), { using: "css selector", value: css }))[ELEMENT];
  }

  async text(css, { timeoutMs = 10000, until = (t) => t !== "" } = {}) {
    let last;
    await waitFor(`text of ${css}`, async () => until((last = await this.wd("GET", this.s(`/element/${await this.find(css)}/text`)))), timeoutMs);
    return last;
  }

  // Two animation frames: what the page has changed is now on screen.
  settle() {
    return this.eval("await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))");
  }

  async screenshot() {
    await this.settle();
    return Buffer.from(await this.wd("GET", this.s("/screenshot")), "base64");
  }

  async stop() {
    try {
      if (this.sessionId) await this.wd("DELETE", this.s(""), undefined, 10000);
    } catch {}
    for (const p of this.processes) {
      try { process.kill(-p.pid, "SIGTERM"); } catch {}
    }
    await sleep(100);
    for (const p of this.processes) {
      try { process.kill(-p.pid, "SIGKILL"); } catch {}
    }
    if (this.ownsHome) rmSync(this.home, { recursive: true, force: true });
  }
}
