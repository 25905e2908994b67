// Thai.
import type { Messages } from "./en";
import { common } from "./th/common";
import { compress } from "./th/compress";
import { crop } from "./th/crop";
import { mockup } from "./th/mockup";
import { shell } from "./th/shell";

const th: Messages = { ...shell, ...common, ...compress, ...crop, ...mockup };
export default th;
