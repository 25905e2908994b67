// Vietnamese.
import type { Messages } from "./en";
import { common } from "./vi/common";
import { compress } from "./vi/compress";
import { mockup } from "./vi/mockup";
import { shell } from "./vi/shell";
import { watermark } from "./vi/watermark";

const vi: Messages = { ...shell, ...common, ...compress, ...mockup, ...watermark };
export default vi;
