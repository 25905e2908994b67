// Japanese.
import type { Messages } from "./en";
import { common } from "./ja/common";
import { compress } from "./ja/compress";
import { mockup } from "./ja/mockup";
import { shell } from "./ja/shell";

const ja: Messages = { ...shell, ...common, ...compress, ...mockup };
export default ja;
