// Brazilian Portuguese.
import type { Messages } from "./en";
import { common } from "./pt/common";
import { compress } from "./pt/compress";
import { mockup } from "./pt/mockup";
import { shell } from "./pt/shell";
import { watermark } from "./pt/watermark";

const pt: Messages = { ...shell, ...common, ...compress, ...mockup, ...watermark };
export default pt;
