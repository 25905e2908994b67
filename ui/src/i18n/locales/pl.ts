// Polish.
import type { Messages } from "./en";
import { common } from "./pl/common";
import { compress } from "./pl/compress";
import { mockup } from "./pl/mockup";
import { rename } from "./pl/rename";
import { shell } from "./pl/shell";

const pl: Messages = { ...shell, ...common, ...compress, ...mockup, ...rename };
export default pl;
