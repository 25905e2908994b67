// Brazilian Portuguese.
import type { Messages } from "./en";
import { common } from "./pt/common";
import { mockup } from "./pt/mockup";
import { shell } from "./pt/shell";

const pt: Messages = { ...shell, ...common, ...mockup };
export default pt;
