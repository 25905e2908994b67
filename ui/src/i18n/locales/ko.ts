// Korean.
import type { Messages } from "./en";
import { common } from "./ko/common";
import { compress } from "./ko/compress";
import { convert } from "./ko/convert";
import { exif } from "./ko/exif";
import { crop } from "./ko/crop";
import { mockup } from "./ko/mockup";
import { rename } from "./ko/rename";
import { shell } from "./ko/shell";
import { split } from "./ko/split";
import { watermark } from "./ko/watermark";

const ko: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename, ...crop, ...convert, ...rotate, ...watermark, ...split };
import { rotate } from "./ko/rotate";
export default ko;
