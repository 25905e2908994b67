// Russian.
import type { Messages } from "./en";
import { common } from "./ru/common";
import { compress } from "./ru/compress";
import { exif } from "./ru/exif";
import { mockup } from "./ru/mockup";
import { rename } from "./ru/rename";
import { shell } from "./ru/shell";

const ru: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename };
export default ru;
