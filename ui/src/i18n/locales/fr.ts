// French.
import type { Messages } from "./en";
import { common } from "./fr/common";
import { mockup } from "./fr/mockup";
import { shell } from "./fr/shell";

const fr: Messages = { ...shell, ...common, ...mockup };
export default fr;
