// The layout walk (layout-walk.mjs) in ru, it, de, ja, ko: one window per file, so the three files
// walk their languages side by side.
import { test } from "node:test";
import { walkLayouts } from "./layout-walk.mjs";

for (const [name, body] of walkLayouts(["ru", "it", "de", "ja", "ko"])) test(name, body);
