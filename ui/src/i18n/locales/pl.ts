// Polish.
import type { Messages } from "./en";
import { common } from "./pl/common";
import { compress } from "./pl/compress";
import { convert } from "./pl/convert";
import { exif } from "./pl/exif";
import { mockup } from "./pl/mockup";
import { rotate } from "./pl/rotate";
import { shell } from "./pl/shell";

const pl: Messages = { ...shell, ...common, ...compress, ...convert, ...exif, ...rotate, ...mockup };
export default pl;
