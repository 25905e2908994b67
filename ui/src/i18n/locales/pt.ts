// Brazilian Portuguese.
import type { Messages } from "./en";
import { common } from "./pt/common";
import { compress } from "./pt/compress";
import { exif } from "./pt/exif";
import { mockup } from "./pt/mockup";
import { shell } from "./pt/shell";

const pt: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup };
export default pt;
