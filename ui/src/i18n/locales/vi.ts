// Vietnamese.
import type { Messages } from "./en";
import { common } from "./vi/common";
import { compress } from "./vi/compress";
import { convert } from "./vi/convert";
import { exif } from "./vi/exif";
import { mockup } from "./vi/mockup";
import { rotate } from "./vi/rotate";
import { shell } from "./vi/shell";

const vi: Messages = { ...shell, ...common, ...compress, ...convert, ...exif, ...rotate, ...mockup };
export default vi;
