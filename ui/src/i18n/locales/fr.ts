// French.
import type { Messages } from "./en";
import { common } from "./fr/common";
import { compress } from "./fr/compress";
import { exif } from "./fr/exif";
import { mockup } from "./fr/mockup";
import { rename } from "./fr/rename";
import { shell } from "./fr/shell";

const fr: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename };
export default fr;
