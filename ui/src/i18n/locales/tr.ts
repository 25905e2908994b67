// Turkish.
import type { Messages } from "./en";
import { common } from "./tr/common";
import { compress } from "./tr/compress";
import { convert } from "./tr/convert";
import { exif } from "./tr/exif";
import { mockup } from "./tr/mockup";
import { rotate } from "./tr/rotate";
import { shell } from "./tr/shell";

const tr: Messages = { ...shell, ...common, ...compress, ...convert, ...exif, ...rotate, ...mockup };
export default tr;
