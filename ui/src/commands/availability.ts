// Whether this build carries a command: one without its work answers "… is not available in this
// build". Asked by name, so it is no wrapper of the command layer and stays out of its index.
import { desktop, errorText, sendCommand } from "./core";

export const UNAVAILABLE_SUFFIX = "is not available in this build";

export const isUnavailableAnswer = (reason: unknown): boolean => errorText(reason).endsWith(UNAVAILABLE_SUFFIX);

// True outside desktop mode (the preview shows every tool) and for any other answer or error.
export async function commandAvailable(name: string): Promise<boolean> {
  if (!desktop) return true;
  try {
    await sendCommand(name, {});
    return true;
  } catch (reason) {
    return !isUnavailableAnswer(reason);
  }
}
