// Brazilian Portuguese.
import type { Messages } from "./en";
import { common } from "./pt/common";
import { compress } from "./pt/compress";
import { crop } from "./pt/crop";
import { mockup } from "./pt/mockup";
import { shell } from "./pt/shell";

const pt: Messages = { ...shell, ...common, ...compress, ...crop, ...mockup };
export default pt;
