// Russian.
import type { Messages } from "./en";
import { common } from "./ru/common";
import { compress } from "./ru/compress";
import { crop } from "./ru/crop";
import { mockup } from "./ru/mockup";
import { shell } from "./ru/shell";

const ru: Messages = { ...shell, ...common, ...compress, ...crop, ...mockup };
export default ru;
