// Polish.
import type { Messages } from "./en";
import { common } from "./pl/common";
import { mockup } from "./pl/mockup";
import { shell } from "./pl/shell";

const pl: Messages = { ...shell, ...common, ...mockup };
export default pl;
