// French.
import type { Messages } from "./en";
import { common } from "./fr/common";
import { compress } from "./fr/compress";
import { exif } from "./fr/exif";
import { mockup } from "./fr/mockup";
import { shell } from "./fr/shell";

const fr: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup };
export default fr;
