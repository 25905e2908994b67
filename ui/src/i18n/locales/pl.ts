// Polish.
import type { Messages } from "./en";
import { common } from "./pl/common";
import { compress } from "./pl/compress";
import { convert } from "./pl/convert";
import { exif } from "./pl/exif";
import { crop } from "./pl/crop";
import { mockup } from "./pl/mockup";
import { rename } from "./pl/rename";
import { shell } from "./pl/shell";
import { split } from "./pl/split";
import { watermark } from "./pl/watermark";

const pl: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename, ...crop, ...convert, ...rotate, ...watermark, ...split };
import { rotate } from "./pl/rotate";
export default pl;
