// Indonesian.
import type { Messages } from "./en";
import { common } from "./id/common";
import { compress } from "./id/compress";
import { convert } from "./id/convert";
import { exif } from "./id/exif";
import { mockup } from "./id/mockup";
import { rotate } from "./id/rotate";
import { shell } from "./id/shell";

const id: Messages = { ...shell, ...common, ...compress, ...convert, ...exif, ...rotate, ...mockup };
export default id;
