// German.
import type { Messages } from "./en";
import { common } from "./de/common";
import { compress } from "./de/compress";
import { crop } from "./de/crop";
import { mockup } from "./de/mockup";
import { shell } from "./de/shell";

const de: Messages = { ...shell, ...common, ...compress, ...crop, ...mockup };
export default de;
