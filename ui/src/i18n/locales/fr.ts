// French.
import type { Messages } from "./en";
import { common } from "./fr/common";
import { compress } from "./fr/compress";
import { convert } from "./fr/convert";
import { mockup } from "./fr/mockup";
import { rotate } from "./fr/rotate";
import { shell } from "./fr/shell";

const fr: Messages = { ...shell, ...common, ...compress, ...convert, ...rotate, ...mockup };
export default fr;
