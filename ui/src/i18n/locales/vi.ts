// Vietnamese.
import type { Messages } from "./en";
import { common } from "./vi/common";
import { mockup } from "./vi/mockup";
import { shell } from "./vi/shell";

const vi: Messages = { ...shell, ...common, ...mockup };
export default vi;
