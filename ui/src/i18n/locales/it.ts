// Italian.
import type { Messages } from "./en";
import { common } from "./it/common";
import { compress } from "./it/compress";
import { convert } from "./it/convert";
import { exif } from "./it/exif";
import { crop } from "./it/crop";
import { mockup } from "./it/mockup";
import { rename } from "./it/rename";
import { shell } from "./it/shell";
import { split } from "./it/split";
import { watermark } from "./it/watermark";

const it: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename, ...crop, ...convert, ...rotate, ...watermark, ...split };
import { rotate } from "./it/rotate";
export default it;
