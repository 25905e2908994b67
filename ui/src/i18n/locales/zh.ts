// Simplified Chinese.
import type { Messages } from "./en";
import { common } from "./zh/common";
import { compress } from "./zh/compress";
import { exif } from "./zh/exif";
import { mockup } from "./zh/mockup";
import { shell } from "./zh/shell";
import { watermark } from "./zh/watermark";

const zh: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...watermark };
export default zh;
