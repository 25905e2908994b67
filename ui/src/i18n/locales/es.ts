// Spanish.
import type { Messages } from "./en";
import { common } from "./es/common";
import { compress } from "./es/compress";
import { exif } from "./es/exif";
import { mockup } from "./es/mockup";
import { rename } from "./es/rename";
import { shell } from "./es/shell";

const es: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename };
export default es;
