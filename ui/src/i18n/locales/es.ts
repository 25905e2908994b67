// Spanish.
import type { Messages } from "./en";
import { common } from "./es/common";
import { compress } from "./es/compress";
import { convert } from "./es/convert";
import { exif } from "./es/exif";
import { mockup } from "./es/mockup";
import { rotate } from "./es/rotate";
import { shell } from "./es/shell";

const es: Messages = { ...shell, ...common, ...compress, ...convert, ...exif, ...rotate, ...mockup };
export default es;
