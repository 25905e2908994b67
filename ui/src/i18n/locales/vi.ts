// Vietnamese.
import type { Messages } from "./en";
import { common } from "./vi/common";
import { compress } from "./vi/compress";
import { crop } from "./vi/crop";
import { mockup } from "./vi/mockup";
import { shell } from "./vi/shell";

const vi: Messages = { ...shell, ...common, ...compress, ...crop, ...mockup };
export default vi;
