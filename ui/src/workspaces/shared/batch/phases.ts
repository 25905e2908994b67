// The progress events of the model-driven batches ("running" before an item, and with each step
// of it where the tool counts steps, then "done", "error" or "cancelled") as the shared run reads
// them.
import type { Unlisten } from "../../../commands/bridge";
import type { PhaseProgress } from "../../../commands/types";
import type { ItemProgress, Report } from "../batchRun";

function progressOf(p: PhaseProgress): ItemProgress | undefined {
  if (p.percent === undefined && p.tileCurrent === undefined && p.tileTotal === undefined) return undefined;
  return {
    percent: p.percent ?? null,
    ...(p.tileCurrent !== undefined && { tileCurrent: p.tileCurrent }),
    ...(p.tileTotal !== undefined && { tileTotal: p.tileTotal }),
  };
}

export function phaseReports<O>(on: (handler: (progress: PhaseProgress) => void) => Unlisten) {
  return (handler: (report: Report<O>) => void): Unlisten =>
    on((p) => {
      const progress = p.phase === "running" ? progressOf(p) : undefined;
      handler({
        index: p.index,
        input: p.input,
        outcome: p.phase === "done" ? (p.outcome as O | null) : null,
        error: p.phase === "error" ? p.error : null,
        cancelled: p.phase === "cancelled",
        started: p.phase === "running",
        ...(progress && { progress }),
      });
    });
}
