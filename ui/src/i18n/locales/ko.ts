// Korean.
import type { Messages } from "./en";
import { common } from "./ko/common";
import { compress } from "./ko/compress";
import { convert } from "./ko/convert";
import { exif } from "./ko/exif";
import { mockup } from "./ko/mockup";
import { rotate } from "./ko/rotate";
import { shell } from "./ko/shell";

const ko: Messages = { ...shell, ...common, ...compress, ...convert, ...exif, ...rotate, ...mockup };
export default ko;
