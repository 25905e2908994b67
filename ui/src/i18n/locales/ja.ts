// Japanese.
import type { Messages } from "./en";
import { common } from "./ja/common";
import { compress } from "./ja/compress";
import { convert } from "./ja/convert";
import { exif } from "./ja/exif";
import { crop } from "./ja/crop";
import { mockup } from "./ja/mockup";
import { rename } from "./ja/rename";
import { shell } from "./ja/shell";
import { split } from "./ja/split";
import { watermark } from "./ja/watermark";

const ja: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename, ...crop, ...convert, ...rotate, ...watermark, ...split };
import { rotate } from "./ja/rotate";
export default ja;
