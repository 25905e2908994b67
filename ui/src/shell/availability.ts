// Which tools this build can run, as the back end answers: each tool that has commands of its own
// is asked once, through one command that does nothing when idle or with no arguments. A tool whose command answers
// "not available in this build" says so on its home card and page and asks for no model.
import { useSyncExternalStore } from "react";
import { commandAvailable } from "../commands/availability";
import { desktop } from "../commands/core";
import { BUILT_WORKSPACES } from "../workspaces/registry";
import type { ToolId } from "./tools";

// The command each tool is asked through: idle, or refused for want of arguments when built.
export const TOOL_PROBES: Partial<Record<ToolId, string>> = {
  cutout: "cutout_close_session",
  "remove-bg": "cancel_remove_bg",
  upscale: "cancel_upscale",
  eraser: "eraser_close_session",
  "face-mosaic": "face_mosaic_images", // its cancel is built before its work
  ecommerce: "cancel_white_bg",
  outline: "cancel_outline",
  pipeline: "cancel_pipeline",
};

let unavailable: ReadonlySet<ToolId> = new Set();
let asked: Promise<void> | null = null;
const listeners = new Set<() => void>();

export function probeTools(
  ask: (name: string) => Promise<boolean> = commandAvailable,
  built: ReadonlySet<ToolId> = BUILT_WORKSPACES,
): Promise<void> {
  const carried = async (id: ToolId, command: string) => (!desktop || built.has(id)) && (await ask(command));
  asked ??= Promise.all(
    Object.entries(TOOL_PROBES).map(async ([id, command]) => [id, await carried(id as ToolId, command!)] as const),
  ).then((answers) => {
    unavailable = new Set(answers.filter(([, available]) => !available).map(([id]) => id as ToolId));
    listeners.forEach((listener) => listener());
  });
  return asked;
}

export const isToolUnavailable = (id: string): boolean => unavailable.has(id as ToolId);

export function resetToolProbesForTests(): void {
  unavailable = new Set();
  asked = null;
}

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  void probeTools();
  return () => listeners.delete(listener);
};

/** The tools the back end answered are not in this build; empty until it has answered. */
export const useUnavailableTools = (): ReadonlySet<ToolId> => useSyncExternalStore(subscribe, () => unavailable);
