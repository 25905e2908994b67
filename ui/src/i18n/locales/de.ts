// German.
import type { Messages } from "./en";
import { common } from "./de/common";
import { compress } from "./de/compress";
import { convert } from "./de/convert";
import { exif } from "./de/exif";
import { crop } from "./de/crop";
import { mockup } from "./de/mockup";
import { rename } from "./de/rename";
import { shell } from "./de/shell";
import { split } from "./de/split";
import { watermark } from "./de/watermark";

const de: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename, ...crop, ...convert, ...rotate, ...watermark, ...split };
import { rotate } from "./de/rotate";
export default de;
