// Vietnamese.
import type { Messages } from "./en";
import { common } from "./vi/common";
import { compress } from "./vi/compress";
import { exif } from "./vi/exif";
import { mockup } from "./vi/mockup";
import { shell } from "./vi/shell";

const vi: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup };
export default vi;
