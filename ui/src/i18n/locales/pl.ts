// Polish.
import type { Messages } from "./en";
import { common } from "./pl/common";
import { compress } from "./pl/compress";
import { crop } from "./pl/crop";
import { mockup } from "./pl/mockup";
import { shell } from "./pl/shell";

const pl: Messages = { ...shell, ...common, ...compress, ...crop, ...mockup };
export default pl;
