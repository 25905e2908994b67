// Thai.
import type { Messages } from "./en";
import { common } from "./th/common";
import { compress } from "./th/compress";
import { convert } from "./th/convert";
import { exif } from "./th/exif";
import { mockup } from "./th/mockup";
import { rotate } from "./th/rotate";
import { shell } from "./th/shell";

const th: Messages = { ...shell, ...common, ...compress, ...convert, ...exif, ...rotate, ...mockup };
export default th;
