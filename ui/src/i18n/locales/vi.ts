// Vietnamese.
import type { Messages } from "./en";
import { common } from "./vi/common";
import { compress } from "./vi/compress";
import { mockup } from "./vi/mockup";
import { rename } from "./vi/rename";
import { shell } from "./vi/shell";

const vi: Messages = { ...shell, ...common, ...compress, ...mockup, ...rename };
export default vi;
