// Indonesian.
import type { Messages } from "./en";
import { common } from "./id/common";
import { mockup } from "./id/mockup";
import { shell } from "./id/shell";

const id: Messages = { ...shell, ...common, ...mockup };
export default id;
