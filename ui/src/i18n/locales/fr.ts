// French.
import type { Messages } from "./en";
import { common } from "./fr/common";
import { compress } from "./fr/compress";
import { crop } from "./fr/crop";
import { mockup } from "./fr/mockup";
import { shell } from "./fr/shell";

const fr: Messages = { ...shell, ...common, ...compress, ...crop, ...mockup };
export default fr;
