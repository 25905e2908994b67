// Russian.
import type { Messages } from "./en";
import { common } from "./ru/common";
import { mockup } from "./ru/mockup";
import { shell } from "./ru/shell";

const ru: Messages = { ...shell, ...common, ...mockup };
export default ru;
