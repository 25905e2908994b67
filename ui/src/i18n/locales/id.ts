// Indonesian.
import type { Messages } from "./en";
import { common } from "./id/common";
import { compress } from "./id/compress";
import { crop } from "./id/crop";
import { mockup } from "./id/mockup";
import { shell } from "./id/shell";

const id: Messages = { ...shell, ...common, ...compress, ...crop, ...mockup };
export default id;
