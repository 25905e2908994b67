// German.
import type { Messages } from "./en";
import { common } from "./de/common";
import { compress } from "./de/compress";
import { exif } from "./de/exif";
import { mockup } from "./de/mockup";
import { rename } from "./de/rename";
import { shell } from "./de/shell";

const de: Messages = { ...shell, ...common, ...compress, ...exif, ...mockup, ...rename };
export default de;
