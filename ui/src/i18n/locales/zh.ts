// Simplified Chinese.
import type { Messages } from "./en";
import { common } from "./zh/common";
import { mockup } from "./zh/mockup";
import { shell } from "./zh/shell";

const zh: Messages = { ...shell, ...common, ...mockup };
export default zh;
