// Vietnamese.
import type { Messages } from "./en";
import { common } from "./vi/common";
import { compress } from "./vi/compress";
import { exif } from "./vi/exif";
import { mockup } from "./vi/mockup";
import { shell } from "./vi/shell";
import { watermark } from "./vi/watermark";

const vi: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...watermark };
export default vi;
