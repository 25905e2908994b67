// The progress events of the model-driven batches ("running" before an item, then "done",
// "error" or "cancelled") as the shared run reads them.
import type { Unlisten } from "../../../commands/bridge";
import type { PhaseProgress } from "../../../commands/types";
import type { Report } from "../batchRun";

export function phaseReports<O>(on: (handler: (progress: PhaseProgress) => void) => Unlisten) {
  return (handler: (report: Report<O>) => void): Unlisten => on((p) => handler({
    index: p.index,
    input: p.input,
    outcome: p.phase === "done" ? (p.outcome as O | null) : null,
    error: p.phase === "error" ? p.error : null,
    cancelled: p.phase === "cancelled",
    started: p.phase === "running",
  }));
}
