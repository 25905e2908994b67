// The layout walk (layout-walk.mjs) in ru, it, de, ja, ko: one window per file, so the three files
// walk their languages side by side.
import { walkLayouts } from "./layout-walk.mjs";

walkLayouts(["ru", "it", "de", "ja", "ko"]);
