// The layout walk (layout-walk.mjs) in th, vi, id, tr, pl: one window per file, so the three files
// walk their languages side by side.
import { walkLayouts } from "./layout-walk.mjs";

walkLayouts(["th", "vi", "id", "tr", "pl"]);
