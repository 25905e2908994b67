// Simplified Chinese.
import type { Messages } from "./en";
import { common } from "./zh/common";
import { compress } from "./zh/compress";
import { exif } from "./zh/exif";
import { mockup } from "./zh/mockup";
import { rename } from "./zh/rename";
import { shell } from "./zh/shell";

const zh: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename };
export default zh;
