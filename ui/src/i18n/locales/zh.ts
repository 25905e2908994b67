// Simplified Chinese.
import type { Messages } from "./en";
import { common } from "./zh/common";
import { compress } from "./zh/compress";
import { convert } from "./zh/convert";
import { exif } from "./zh/exif";
import { mockup } from "./zh/mockup";
import { rotate } from "./zh/rotate";
import { shell } from "./zh/shell";

const zh: Messages = { ...shell, ...common, ...compress, ...convert, ...exif, ...rotate, ...mockup };
export default zh;
