// Thai.
import type { Messages } from "./en";
import { common } from "./th/common";
import { compress } from "./th/compress";
import { exif } from "./th/exif";
import { mockup } from "./th/mockup";
import { rename } from "./th/rename";
import { shell } from "./th/shell";

const th: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename };
export default th;
