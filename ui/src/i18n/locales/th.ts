// Thai.
import type { Messages } from "./en";
import { common } from "./th/common";
import { compress } from "./th/compress";
import { exif } from "./th/exif";
import { mockup } from "./th/mockup";
import { shell } from "./th/shell";

const th: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup };
export default th;
