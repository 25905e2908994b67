// Indonesian.
import type { Messages } from "./en";
import { common } from "./id/common";
import { compress } from "./id/compress";
import { mockup } from "./id/mockup";
import { rename } from "./id/rename";
import { shell } from "./id/shell";

const id: Messages = { ...shell, ...common, ...compress, ...mockup, ...rename };
export default id;
