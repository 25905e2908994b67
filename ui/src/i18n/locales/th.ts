// Thai.
import type { Messages } from "./en";
import { common } from "./th/common";
import { mockup } from "./th/mockup";
import { shell } from "./th/shell";

const th: Messages = { ...shell, ...common, ...mockup };
export default th;
