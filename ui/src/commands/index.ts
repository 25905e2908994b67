// The command layer: every command and event the interface uses, one wrapper each. Workspaces
// and the shell call these, never the bridge.
export { desktop, errorText, listenEvent, sendCommand } from "./core";
export * from "./shell";
export * from "./intake";
export * from "./models";
export * from "./conversion";
export * from "./ai";
export * from "./files";
export * from "./mockup";
export * from "./events";
export * from "./drops";
export * from "./dialogs";
export type * from "./types";
export * from "./updater";
export * from "./window";
