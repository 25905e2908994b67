// Japanese.
import type { Messages } from "./en";
import { common } from "./ja/common";
import { mockup } from "./ja/mockup";
import { shell } from "./ja/shell";

const ja: Messages = { ...shell, ...common, ...mockup };
export default ja;
