// Japanese.
import type { Messages } from "./en";
import { common } from "./ja/common";
import { compress } from "./ja/compress";
import { convert } from "./ja/convert";
import { exif } from "./ja/exif";
import { mockup } from "./ja/mockup";
import { rotate } from "./ja/rotate";
import { shell } from "./ja/shell";

const ja: Messages = { ...shell, ...common, ...compress, ...convert, ...exif, ...rotate, ...mockup };
export default ja;
