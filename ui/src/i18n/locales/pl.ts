// Polish.
import type { Messages } from "./en";
import { common } from "./pl/common";
import { compress } from "./pl/compress";
import { mockup } from "./pl/mockup";
import { shell } from "./pl/shell";
import { watermark } from "./pl/watermark";

const pl: Messages = { ...shell, ...common, ...compress, ...mockup, ...watermark };
export default pl;
