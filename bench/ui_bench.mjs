// The desktop shell's two costs that later work adds to: the time from starting `velmora` to the
// page's first rendered frame (under Xvfb), and the round trip of one command from the page
// through the bridge and the dispatcher.
//
// usage: node bench/ui_bench.mjs [runs]      (build first; VELMORA_APP picks another binary)
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { APP, startApp, startDisplay } from "../tests/ui/harness.mjs";

const BARE = process.env.VELMORA_BARE_WEBVIEW ?? join(import.meta.dirname, "../build/bin/bare_webview");

const runs = Number(process.argv[2] ?? 10);
const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return `median ${s[Math.floor(s.length / 2)].toFixed(1)} ms (min ${s[0].toFixed(1)}, max ${s[s.length - 1].toFixed(1)}, ${s.length} runs)`;
};

// Start to first frame: the app exits once the page has drawn twice after loading.
const { display, processes } = await startDisplay();
const home = mkdtempSync(join(tmpdir(), "velmora-bench-"));
const env = { ...process.env, DISPLAY: display, HOME: home, XDG_CONFIG_HOME: join(home, "c"), XDG_DATA_HOME: join(home, "d"),
  XDG_CACHE_HOME: join(home, "k"), VELMORA_TEST_HOOKS: "1", VELMORA_EXIT_AFTER_FIRST_FRAME: "1" };
const ours = [], bare = [];
for (let i = 0; i < runs + 1; i++) {
  // Turn about, so that a busy machine weighs on both alike; the first round warms the caches.
  for (const [binary, times] of [[APP, ours], [BARE, bare]]) {
    const t = performance.now();
    const code = await new Promise((done) => spawn(binary, [], { env, stdio: "ignore" }).on("exit", done));
    if (code !== 0) throw new Error(`${binary} exited with ${code}`);
    if (i > 0) times.push(performance.now() - t);
  }
}
for (const p of processes) try { process.kill(-p.pid, "SIGKILL"); } catch {}
rmSync(home, { recursive: true, force: true });
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
console.log(`start to first frame: ${stats(ours)}`);
console.log(`  a bare WebKitGTK window: ${stats(bare)}; ratio ${(median(ours) / median(bare)).toFixed(2)}x`);

// Round trips from the page, timed inside the page.
const app = await startApp();
try {
  const timings = await app.eval(`const b = window.__VELMORA__, n = 500, out = {};
    for (const [name, call] of [["invoke app_info", () => b.invoke("app_info")],
                                ["invoke file_meta", () => b.invoke("file_meta", { path: "/" }).catch(() => 0)],
                                ["shell app.version", () => b.shell("app.version")]]) {
      for (let i = 0; i < 20; i++) await call();
      const t = performance.now();
      for (let i = 0; i < n; i++) await call();
      out[name] = (performance.now() - t) / n;
    }
    return out;`);
  for (const [name, ms] of Object.entries(timings)) console.log(`round trip, ${name}: ${(ms * 1000).toFixed(0)} us per call (500 in turn)`);
} finally {
  await app.stop();
}
