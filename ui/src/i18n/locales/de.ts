// German.
import type { Messages } from "./en";
import { common } from "./de/common";
import { mockup } from "./de/mockup";
import { shell } from "./de/shell";

const de: Messages = { ...shell, ...common, ...mockup };
export default de;
