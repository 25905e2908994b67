// The rename workspace's planning step on its own: the live preview (rules, folder listing,
// conflict keys, suffixes) of 2,000 / 20,000 / 200,000 files in one folder, with a numbering and a
// template rule and every new name colliding once, so the auto-suffix path runs for all of them.
// Reports milliseconds and microseconds per file (flat when it scales linearly).
//
// usage: node bench/rename_preview_bench.mjs [2000,20000,200000]
import { build } from "../ui/node_modules/esbuild/lib/main.js";
import { join } from "node:path";

const sizes = (process.argv[2] ?? "2000,20000,200000").split(",").map(Number);
const bundled = await build({
  entryPoints: [join(import.meta.dirname, "../ui/src/workspaces/rename/preview.ts")],
  bundle: true, format: "esm", write: false, platform: "neutral", logLevel: "error",
  // The rule module asks for fresh ids only when a rule is made; the bench makes its own.
  plugins: [{
    name: "stub-items",
    setup: (b) => b.onResolve({ filter: /shared\/items$/ }, () => ({ path: join(import.meta.dirname, "rename_preview_stub.mjs") })),
  }],
});
const url = `data:text/javascript;base64,${Buffer.from(bundled.outputFiles[0].text).toString("base64")}`;
const { computeRenamePreview } = await import(url);

const rules = [
  { id: "t", type: "template", enabled: true, collapsed: false, pattern: "{folder}_{name}", dateFormat: "YYYYMMDD", indexStart: 1,
    indexStep: 1, indexPadding: 2, resetPerFolder: false },
  { id: "n", type: "numbering", enabled: true, collapsed: false, position: "suffix", start: 1, step: 1, padding: 6, separator: "-",
    resetPerFolder: false },
];
console.log(`${"files".padStart(8)} ${"ms".padStart(9)} ${"us/file".padStart(8)}`);
for (const n of sizes) {
  const items = [];
  const names = [];
  for (let i = 0; i < n; i++) {
    const name = `IMG_${String(i).padStart(6, "0")}.jpg`;
    names.push(name, `shoot_IMG_${String(i).padStart(6, "0")}-${String(i + 1).padStart(6, "0")}.jpg`);
    items.push({ id: String(i), path: `/p/shoot/${name}`, name, directory: "/p/shoot", parentFolder: "shoot", checked: true,
      manualName: null, width: 4000, height: 3000, createdMs: null, modifiedMs: 0, takenDate: null, cameraModel: null });
  }
  const input = { items, rules, mode: "inplace", outputDir: null, policy: "autoSuffix", listing: { "/p/shoot": names } };
  computeRenamePreview(input);  // warm-up
  const start = performance.now();
  const { summary } = computeRenamePreview(input);
  const ms = performance.now() - start;
  if (summary.autoResolved !== n) throw new Error(`expected ${n} auto-resolved, got ${summary.autoResolved}`);
  console.log(`${String(n).padStart(8)} ${ms.toFixed(1).padStart(9)} ${((ms * 1000) / n).toFixed(2).padStart(8)}`);
}
