// Vietnamese.
import type { Messages } from "./en";
import { common } from "./vi/common";
import { compress } from "./vi/compress";
import { convert } from "./vi/convert";
import { exif } from "./vi/exif";
import { crop } from "./vi/crop";
import { mockup } from "./vi/mockup";
import { rename } from "./vi/rename";
import { shell } from "./vi/shell";
import { split } from "./vi/split";
import { watermark } from "./vi/watermark";

const vi: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename, ...crop, ...convert, ...rotate, ...watermark, ...split };
import { rotate } from "./vi/rotate";
export default vi;
