// Spanish.
import type { Messages } from "./en";
import { common } from "./es/common";
import { compress } from "./es/compress";
import { convert } from "./es/convert";
import { exif } from "./es/exif";
import { crop } from "./es/crop";
import { mockup } from "./es/mockup";
import { rename } from "./es/rename";
import { shell } from "./es/shell";
import { split } from "./es/split";
import { watermark } from "./es/watermark";

const es: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename, ...crop, ...convert, ...rotate, ...watermark, ...split };
import { rotate } from "./es/rotate";
export default es;
