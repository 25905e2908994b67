// Italian.
import type { Messages } from "./en";
import { common } from "./it/common";
import { compress } from "./it/compress";
import { exif } from "./it/exif";
import { mockup } from "./it/mockup";
import { rename } from "./it/rename";
import { shell } from "./it/shell";

const it: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename };
export default it;
