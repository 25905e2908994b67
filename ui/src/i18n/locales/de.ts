// German.
import type { Messages } from "./en";
import { common } from "./de/common";
import { compress } from "./de/compress";
import { convert } from "./de/convert";
import { exif } from "./de/exif";
import { mockup } from "./de/mockup";
import { rotate } from "./de/rotate";
import { shell } from "./de/shell";

const de: Messages = { ...shell, ...common, ...compress, ...convert, ...exif, ...rotate, ...mockup };
export default de;
