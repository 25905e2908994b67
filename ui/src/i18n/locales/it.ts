// Italian.
import type { Messages } from "./en";
import { common } from "./it/common";
import { mockup } from "./it/mockup";
import { shell } from "./it/shell";

const it: Messages = { ...shell, ...common, ...mockup };
export default it;
