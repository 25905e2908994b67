// Turkish.
import type { Messages } from "./en";
import { common } from "./tr/common";
import { compress } from "./tr/compress";
import { exif } from "./tr/exif";
import { mockup } from "./tr/mockup";
import { shell } from "./tr/shell";
import { watermark } from "./tr/watermark";

const tr: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...watermark };
export default tr;
