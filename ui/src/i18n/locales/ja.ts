// Japanese.
import type { Messages } from "./en";
import { common } from "./ja/common";
import { compress } from "./ja/compress";
import { exif } from "./ja/exif";
import { mockup } from "./ja/mockup";
import { shell } from "./ja/shell";
import { watermark } from "./ja/watermark";

const ja: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...watermark };
export default ja;
