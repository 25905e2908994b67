// Russian.
import type { Messages } from "./en";
import { common } from "./ru/common";
import { compress } from "./ru/compress";
import { convert } from "./ru/convert";
import { exif } from "./ru/exif";
import { mockup } from "./ru/mockup";
import { rotate } from "./ru/rotate";
import { shell } from "./ru/shell";

const ru: Messages = { ...shell, ...common, ...compress, ...convert, ...exif, ...rotate, ...mockup };
export default ru;
