// The layout walk (layout-walk.mjs) in th, vi, id, tr, pl: one window per file, so the three files
// walk their languages side by side.
import { test } from "node:test";
import { walkLayouts } from "./layout-walk.mjs";

for (const [name, body] of walkLayouts(["th", "vi", "id", "tr", "pl"])) test(name, body);
