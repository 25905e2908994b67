// Simplified Chinese.
import type { Messages } from "./en";
import { common } from "./zh/common";
import { compress } from "./zh/compress";
import { convert } from "./zh/convert";
import { exif } from "./zh/exif";
import { crop } from "./zh/crop";
import { mockup } from "./zh/mockup";
import { rename } from "./zh/rename";
import { shell } from "./zh/shell";
import { split } from "./zh/split";
import { watermark } from "./zh/watermark";

const zh: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename, ...crop, ...convert, ...rotate, ...watermark, ...split };
import { rotate } from "./zh/rotate";
export default zh;
