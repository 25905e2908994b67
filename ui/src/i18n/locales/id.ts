// Indonesian.
import type { Messages } from "./en";
import { common } from "./id/common";
import { compress } from "./id/compress";
import { exif } from "./id/exif";
import { mockup } from "./id/mockup";
import { shell } from "./id/shell";
import { watermark } from "./id/watermark";

const id: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...watermark };
export default id;
