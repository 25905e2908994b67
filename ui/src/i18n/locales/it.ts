// Italian.
import type { Messages } from "./en";
import { common } from "./it/common";
import { compress } from "./it/compress";
import { exif } from "./it/exif";
import { mockup } from "./it/mockup";
import { shell } from "./it/shell";
import { watermark } from "./it/watermark";

const it: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...watermark };
export default it;
