import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync } from "node:zlib";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";

// The outside code in four modules the page preloads beside the entry, and the command layer
// in its own; translations and workspaces stay separate modules fetched on first use.
function chunkOf(id: string): string | undefined {
  if (/node_modules\/(react|react-dom|scheduler)\//.test(id)) return "react";
  if (/node_modules\/(motion|framer-motion|motion-dom|motion-utils)\//.test(id)) return "motion";
  if (
    /node_modules\/(@radix-ui|@floating-ui|sonner|aria-hidden|react-remove-scroll|react-remove-scroll-bar|react-style-singleton|use-callback-ref|use-sidecar|get-nonce|tslib|clsx)\//.test(
      id,
    )
  )
    return "kit";
  if (/node_modules\/lucide-react\//.test(id)) return "icons";
  if (/\/src\/commands\//.test(id)) return "commands";
  return undefined;
}

// Reports what the first paint has to fetch: the entry and the modules it preloads.
function startupSize(): Plugin {
  return {
    name: "velmora-startup-size",
    apply: "build",
    generateBundle(_options, bundle) {
      const entry = Object.values(bundle).find((c) => c.type === "chunk" && c.isEntry);
      if (!entry || entry.type !== "chunk") return;
      const names = [entry.fileName, ...entry.imports];
      let raw = 0;
      let brotli = 0;
      for (const name of names) {
        const file = bundle[name];
        const bytes = Buffer.from(file.type === "chunk" ? file.code : file.source);
        raw += bytes.length;
        brotli += brotliCompressSync(bytes).length;
      }
      const kb = (n: number) => (n / 1024).toFixed(1);
      console.log(`interface start-up modules: ${names.length} files, ${kb(raw)} KB (${kb(brotli)} KB with Brotli)`);
    },
  };
}

// The face-mosaic stickers are the back end's own files (drawn by scripts/bootstrap into .deps):
// the page gets the same set, with their licence, under /stickers/ in the build and the server.
const STICKER_DIR = join(__dirname, "..", ".deps", "face", "stickers");
const STICKER_FILES = /^\/stickers\/([a-z-]+\.png|LICENSE-GRAPHICS)$/;
function stickers(): Plugin {
  const read = (name: string) => {
    const path = join(STICKER_DIR, name);
    return existsSync(path) ? readFileSync(path) : null;
  };
  return {
    name: "velmora-stickers",
    configureServer(server) {
      server.middlewares.use((req, res, next) => {
        const name = STICKER_FILES.exec(req.url ?? "")?.[1];
        const bytes = name ? read(name) : null;
        if (!bytes) return next();
        res.setHeader("Content-Type", name!.endsWith(".png") ? "image/png" : "text/plain");
        res.end(bytes);
      });
    },
    generateBundle() {
      for (const id of STICKER_IDS) {
        const bytes = read(`${id}.png`);
        if (!bytes) this.error(`sticker ${id}.png is missing from ${STICKER_DIR}: run scripts/bootstrap`);
        this.emitFile({ type: "asset", fileName: `stickers/${id}.png`, source: bytes });
      }
      const licence = read("LICENSE-GRAPHICS");
      if (licence) this.emitFile({ type: "asset", fileName: "stickers/LICENSE-GRAPHICS", source: licence });
    },
  };
}
const STICKER_IDS = [
  "smile",
  "grin",
  "sunglasses",
  "wink",
  "star-eyes",
  "giggle",
  "mask",
  "clown",
  "cat",
  "dog",
  "bear",
  "panda",
  "fox",
  "flower",
  "star",
  "heart",
];

// The build output is compressed into the executable's asset table (cmake/asset_table_gen.cpp);
// development builds load the page from the server below instead.
export default defineConfig({
  esbuild: { jsx: "automatic" },
  plugins: [startupSize(), stickers()],
  server: { host: "127.0.0.1", port: 1420, strictPort: true },
  build: {
    target: "safari15",
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rollupOptions: {
      output: { manualChunks: chunkOf },
      // The animation library marks its modules for server rendering, which a page has no use for.
      onwarn(warning, warn) {
        if (warning.code !== "MODULE_LEVEL_DIRECTIVE") warn(warning);
      },
    },
  },
  test: {
    include: ["tests/**/*.test.ts"],
    environment: "node",
    // Tests that import a whole screen wait for its module graph to be transformed, which takes
    // seconds on a busy machine; the bound only catches a hang.
    testTimeout: 30_000,
  },
});
