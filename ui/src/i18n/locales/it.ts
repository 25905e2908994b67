// Italian.
import type { Messages } from "./en";
import { common } from "./it/common";
import { compress } from "./it/compress";
import { convert } from "./it/convert";
import { exif } from "./it/exif";
import { mockup } from "./it/mockup";
import { rotate } from "./it/rotate";
import { shell } from "./it/shell";

const it: Messages = { ...shell, ...common, ...compress, ...convert, ...exif, ...rotate, ...mockup };
export default it;
