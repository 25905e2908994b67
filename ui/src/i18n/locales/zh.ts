// Simplified Chinese.
import type { Messages } from "./en";
import { common } from "./zh/common";
import { compress } from "./zh/compress";
import { crop } from "./zh/crop";
import { mockup } from "./zh/mockup";
import { shell } from "./zh/shell";

const zh: Messages = { ...shell, ...common, ...compress, ...crop, ...mockup };
export default zh;
