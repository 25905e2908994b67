// Japanese.
import type { Messages } from "./en";
import { common } from "./ja/common";
import { compress } from "./ja/compress";
import { mockup } from "./ja/mockup";
import { shell } from "./ja/shell";
import { watermark } from "./ja/watermark";

const ja: Messages = { ...shell, ...common, ...compress, ...mockup, ...watermark };
export default ja;
