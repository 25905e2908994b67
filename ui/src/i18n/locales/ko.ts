// Korean.
import type { Messages } from "./en";
import { common } from "./ko/common";
import { compress } from "./ko/compress";
import { exif } from "./ko/exif";
import { mockup } from "./ko/mockup";
import { rename } from "./ko/rename";
import { shell } from "./ko/shell";

const ko: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename };
export default ko;
