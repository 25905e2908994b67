// Japanese.
import type { Messages } from "./en";
import { common } from "./ja/common";
import { compress } from "./ja/compress";
import { exif } from "./ja/exif";
import { mockup } from "./ja/mockup";
import { shell } from "./ja/shell";

const ja: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup };
export default ja;
