// Brazilian Portuguese.
import type { Messages } from "./en";
import { common } from "./pt/common";
import { compress } from "./pt/compress";
import { convert } from "./pt/convert";
import { mockup } from "./pt/mockup";
import { rotate } from "./pt/rotate";
import { shell } from "./pt/shell";

const pt: Messages = { ...shell, ...common, ...compress, ...convert, ...rotate, ...mockup };
export default pt;
