import { defineConfig } from "vite";

// The build output is compressed into the executable's asset table (cmake/asset_table.cmake);
// development builds load the page from the server below instead.
export default defineConfig({
  esbuild: { jsx: "automatic" },
  server: { host: "127.0.0.1", port: 1420, strictPort: true },
  build: {
    target: "safari15",
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
});
