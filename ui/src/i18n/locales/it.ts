// Italian.
import type { Messages } from "./en";
import { common } from "./it/common";
import { compress } from "./it/compress";
import { crop } from "./it/crop";
import { mockup } from "./it/mockup";
import { shell } from "./it/shell";

const it: Messages = { ...shell, ...common, ...compress, ...crop, ...mockup };
export default it;
