// Spanish.
import type { Messages } from "./en";
import { common } from "./es/common";
import { compress } from "./es/compress";
import { mockup } from "./es/mockup";
import { rename } from "./es/rename";
import { shell } from "./es/shell";

const es: Messages = { ...shell, ...common, ...compress, ...mockup, ...rename };
export default es;
