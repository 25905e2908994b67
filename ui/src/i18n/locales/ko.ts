// Korean.
import type { Messages } from "./en";
import { common } from "./ko/common";
import { compress } from "./ko/compress";
import { crop } from "./ko/crop";
import { mockup } from "./ko/mockup";
import { shell } from "./ko/shell";

const ko: Messages = { ...shell, ...common, ...compress, ...crop, ...mockup };
export default ko;
