// Polish.
import type { Messages } from "./en";
import { common } from "./pl/common";
import { compress } from "./pl/compress";
import { exif } from "./pl/exif";
import { mockup } from "./pl/mockup";
import { rename } from "./pl/rename";
import { shell } from "./pl/shell";

const pl: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename };
export default pl;
