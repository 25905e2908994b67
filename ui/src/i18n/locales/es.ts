// Spanish.
import type { Messages } from "./en";
import { common } from "./es/common";
import { mockup } from "./es/mockup";
import { shell } from "./es/shell";

const es: Messages = { ...shell, ...common, ...mockup };
export default es;
