// Spanish.
import type { Messages } from "./en";
import { common } from "./es/common";
import { compress } from "./es/compress";
import { exif } from "./es/exif";
import { mockup } from "./es/mockup";
import { shell } from "./es/shell";
import { watermark } from "./es/watermark";

const es: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...watermark };
export default es;
