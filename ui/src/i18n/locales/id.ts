// Indonesian.
import type { Messages } from "./en";
import { common } from "./id/common";
import { compress } from "./id/compress";
import { exif } from "./id/exif";
import { mockup } from "./id/mockup";
import { rename } from "./id/rename";
import { shell } from "./id/shell";

const id: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename };
export default id;
