// The interface's start-up cost: what the first paint must fetch (the entry module, the modules
// it preloads and the style sheet, as built into build/ui-dist), and the time from starting
// `velmora` to the home view standing in the window.
//
// usage: node bench/ui_startup_bench.mjs [runs]      (build first; VELMORA_APP picks another binary)
import { readFileSync, readdirSync, statSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";
import { APP, startApp } from "../tests/ui/harness.mjs";

const runs = Number(process.argv[2] ?? 5);
const dist = process.env.VELMORA_UI_DIST ?? resolve(dirname(APP), "../ui-dist");
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const brotli = (bytes) => brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;

// ---- Sizes ---------------------------------------------------------------------------------
const page = readFileSync(join(dist, "index.html"), "utf8");
const startup = [...page.matchAll(/<(?:script type="module"[^>]*src|link rel="(?:modulepreload|stylesheet)"[^>]*href)="([^"]+)"/g)]
  .map((m) => m[1]);
let raw = 0, packed = 0;
for (const path of startup) {
  const bytes = readFileSync(join(dist, path));
  raw += bytes.length;
  packed += brotli(bytes);
}
const scripts = readdirSync(join(dist, "assets")).filter((f) => f.endsWith(".js"));
const allScript = scripts.reduce((n, f) => n + statSync(join(dist, "assets", f)).size, 0);
console.log(`start-up set: ${startup.length} files (${startup.map((p) => p.replace(/^\/assets\//, "")).join(", ")})`);
console.log(`  ${kb(raw)} as served, ${kb(packed)} in the asset table (Brotli); all scripts ${kb(allScript)} in ${scripts.length} modules`);

// ---- Start to home -------------------------------------------------------------------------
const times = [], inPage = [];
for (let i = 0; i < runs + 1; i++) {
  const started = Date.now();
  const app = await startApp();
  try {
    const [origin, mark] = await app.until(`const mark = performance.getEntriesByName("velmora:home")[0];
      return mark && [performance.timeOrigin, mark.startTime]`, "the home view", 30000);
    if (i > 0) { // the first run warms the caches
      times.push(origin + mark - started);
      inPage.push(mark);
    }
  } finally {
    await app.stop();
  }
}
const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return `median ${s[Math.floor(s.length / 2)].toFixed(0)} ms (min ${s[0].toFixed(0)}, max ${s.at(-1).toFixed(0)}, ${s.length} runs)`;
};
console.log(`start to home view: ${stats(times)}; the driver starting the app included`);
console.log(`  of which the page, from its navigation start: ${stats(inPage)}`);
