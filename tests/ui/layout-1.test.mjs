// The layout walk (layout-walk.mjs) in en, zh, es, fr, pt, and the measured fixes of the sticker
// outline, white background and upscale screens: one window per file, so the three files walk their
// languages side by side.
import { test } from "node:test";
import { walkLayouts } from "./layout-walk.mjs";

for (const [name, body] of walkLayouts(["en", "zh", "es", "fr", "pt"], { details: true })) test(name, body);
