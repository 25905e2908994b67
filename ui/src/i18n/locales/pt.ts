// Brazilian Portuguese.
import type { Messages } from "./en";
import { common } from "./pt/common";
import { compress } from "./pt/compress";
import { convert } from "./pt/convert";
import { exif } from "./pt/exif";
import { crop } from "./pt/crop";
import { mockup } from "./pt/mockup";
import { rename } from "./pt/rename";
import { shell } from "./pt/shell";
import { split } from "./pt/split";
import { watermark } from "./pt/watermark";

const pt: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename, ...crop, ...convert, ...rotate, ...watermark, ...split };
import { rotate } from "./pt/rotate";
export default pt;
