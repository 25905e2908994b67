// Spanish.
import type { Messages } from "./en";
import { common } from "./es/common";
import { compress } from "./es/compress";
import { crop } from "./es/crop";
import { mockup } from "./es/mockup";
import { shell } from "./es/shell";

const es: Messages = { ...shell, ...common, ...compress, ...crop, ...mockup };
export default es;
