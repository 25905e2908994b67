// Vietnamese.
import type { Messages } from "./en";
import { common } from "./vi/common";
import { compress } from "./vi/compress";
import { convert } from "./vi/convert";
import { exif } from "./vi/exif";
import { crop } from "./vi/crop";
import { mockup } from "./vi/mockup";
import { rename } from "./vi/rename";
import { shell } from "./vi/shell";

const vi: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename, ...crop, ...convert, ...rotate };
import { rotate } from "./vi/rotate";
export default vi;
