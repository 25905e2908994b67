// Russian.
import type { Messages } from "./en";
import { common } from "./ru/common";
import { compress } from "./ru/compress";
import { mockup } from "./ru/mockup";
import { shell } from "./ru/shell";
import { watermark } from "./ru/watermark";

const ru: Messages = { ...shell, ...common, ...compress, ...mockup, ...watermark };
export default ru;
