// Thai.
import type { Messages } from "./en";
import { common } from "./th/common";
import { compress } from "./th/compress";
import { exif } from "./th/exif";
import { mockup } from "./th/mockup";
import { shell } from "./th/shell";
import { watermark } from "./th/watermark";

const th: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...watermark };
export default th;
