// The figures of a batch list that the header and the summary bar show: how many are finished
// and what the done ones weigh before and after.
import { sizeChangeLabel, type SizeChange } from "../../../lib/format";
import type { AnyItem } from "../items";

export interface Summary {
  count: number; // the items a run can take: a file unreadable at intake never runs, so it is not counted
  finished: number; // done, failed, and the tool's other finished statuses
  done: number;
  totalBytes: number;
  doneBytesIn: number;
  doneBytesOut: number;
  change: SizeChange | null; // over the done items, when there are some
}

/** One pass over the list; `alsoFinished` names a tool's own finished statuses ("skipped"). */
export function summarize(items: readonly AnyItem[], alsoFinished: readonly string[] = []): Summary {
  let count = 0,
    finished = 0,
    done = 0,
    totalBytes = 0,
    doneBytesIn = 0,
    doneBytesOut = 0;
  for (const item of items) {
    totalBytes += item.sizeBytes;
    if (item.unreadable) continue;
    count += 1;
    if (item.status === "error" || alsoFinished.includes(item.status)) finished += 1;
    if (item.status !== "done") continue;
    finished += 1;
    done += 1;
    doneBytesIn += item.sizeBytes;
    doneBytesOut += item.bytesOut ?? 0;
  }
  return {
    count,
    finished,
    done,
    totalBytes,
    doneBytesIn,
    doneBytesOut,
    change: done > 0 ? sizeChangeLabel(doneBytesIn, doneBytesOut) : null,
  };
}
