// Turkish.
import type { Messages } from "./en";
import { common } from "./tr/common";
import { mockup } from "./tr/mockup";
import { shell } from "./tr/shell";

const tr: Messages = { ...shell, ...common, ...mockup };
export default tr;
