// French.
import type { Messages } from "./en";
import { common } from "./fr/common";
import { compress } from "./fr/compress";
import { convert } from "./fr/convert";
import { exif } from "./fr/exif";
import { mockup } from "./fr/mockup";
import { rotate } from "./fr/rotate";
import { shell } from "./fr/shell";

const fr: Messages = { ...shell, ...common, ...compress, ...convert, ...exif, ...rotate, ...mockup };
export default fr;
