// Japanese.
import type { Messages } from "./en";
import { common } from "./ja/common";
import { compress } from "./ja/compress";
import { crop } from "./ja/crop";
import { mockup } from "./ja/mockup";
import { shell } from "./ja/shell";

const ja: Messages = { ...shell, ...common, ...compress, ...crop, ...mockup };
export default ja;
