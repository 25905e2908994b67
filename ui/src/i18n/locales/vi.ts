// Vietnamese.
import type { Messages } from "./en";
import { common } from "./vi/common";
import { compress } from "./vi/compress";
import { exif } from "./vi/exif";
import { mockup } from "./vi/mockup";
import { rename } from "./vi/rename";
import { shell } from "./vi/shell";

const vi: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename };
export default vi;
