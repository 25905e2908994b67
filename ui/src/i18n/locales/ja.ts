// Japanese.
import type { Messages } from "./en";
import { common } from "./ja/common";
import { compress } from "./ja/compress";
import { exif } from "./ja/exif";
import { mockup } from "./ja/mockup";
import { rename } from "./ja/rename";
import { shell } from "./ja/shell";

const ja: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename };
export default ja;
