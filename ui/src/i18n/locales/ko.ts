// Korean.
import type { Messages } from "./en";
import { common } from "./ko/common";
import { mockup } from "./ko/mockup";
import { shell } from "./ko/shell";

const ko: Messages = { ...shell, ...common, ...mockup };
export default ko;
