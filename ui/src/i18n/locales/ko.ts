// Korean.
import type { Messages } from "./en";
import { common } from "./ko/common";
import { compress } from "./ko/compress";
import { exif } from "./ko/exif";
import { mockup } from "./ko/mockup";
import { shell } from "./ko/shell";
import { watermark } from "./ko/watermark";

const ko: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...watermark };
export default ko;
