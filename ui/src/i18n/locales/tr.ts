// Turkish.
import type { Messages } from "./en";
import { common } from "./tr/common";
import { compress } from "./tr/compress";
import { crop } from "./tr/crop";
import { mockup } from "./tr/mockup";
import { shell } from "./tr/shell";

const tr: Messages = { ...shell, ...common, ...compress, ...crop, ...mockup };
export default tr;
