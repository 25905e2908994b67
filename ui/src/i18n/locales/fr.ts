// French.
import type { Messages } from "./en";
import { common } from "./fr/common";
import { compress } from "./fr/compress";
import { exif } from "./fr/exif";
import { mockup } from "./fr/mockup";
import { shell } from "./fr/shell";
import { watermark } from "./fr/watermark";

const fr: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...watermark };
export default fr;
