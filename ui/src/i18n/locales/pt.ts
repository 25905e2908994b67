// Brazilian Portuguese.
import type { Messages } from "./en";
import { common } from "./pt/common";
import { compress } from "./pt/compress";
import { convert } from "./pt/convert";
import { exif } from "./pt/exif";
import { mockup } from "./pt/mockup";
import { rotate } from "./pt/rotate";
import { shell } from "./pt/shell";

const pt: Messages = { ...shell, ...common, ...compress, ...convert, ...exif, ...rotate, ...mockup };
export default pt;
