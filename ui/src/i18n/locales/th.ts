// Thai.
import type { Messages } from "./en";
import { common } from "./th/common";
import { compress } from "./th/compress";
import { convert } from "./th/convert";
import { exif } from "./th/exif";
import { crop } from "./th/crop";
import { mockup } from "./th/mockup";
import { rename } from "./th/rename";
import { shell } from "./th/shell";
import { split } from "./th/split";
import { watermark } from "./th/watermark";

const th: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename, ...crop, ...convert, ...rotate, ...watermark, ...split };
import { rotate } from "./th/rotate";
export default th;
