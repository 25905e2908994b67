// Brazilian Portuguese.
import type { Messages } from "./en";
import { common } from "./pt/common";
import { compress } from "./pt/compress";
import { exif } from "./pt/exif";
import { mockup } from "./pt/mockup";
import { rename } from "./pt/rename";
import { shell } from "./pt/shell";

const pt: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename };
export default pt;
