// Turkish.
import type { Messages } from "./en";
import { common } from "./tr/common";
import { compress } from "./tr/compress";
import { exif } from "./tr/exif";
import { mockup } from "./tr/mockup";
import { rename } from "./tr/rename";
import { shell } from "./tr/shell";

const tr: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename };
export default tr;
