// Italian.
import type { Messages } from "./en";
import { common } from "./it/common";
import { compress } from "./it/compress";
import { mockup } from "./it/mockup";
import { shell } from "./it/shell";
import { watermark } from "./it/watermark";

const it: Messages = { ...shell, ...common, ...compress, ...mockup, ...watermark };
export default it;
