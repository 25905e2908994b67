// One rule for a file that cannot be read among good ones, in every batch tool: the back end's
// probe finds it at intake (headers only), the item is listed and marked with the reader's
// reason, and no run takes it.
import { probeImages } from "../../commands";
import type { ImageProbe } from "../../commands/types";
import type { AnyItem } from "./items";

// A probe that knows the file's format (by content or by name) and still could not read it.
// Formats the probe does not read at all (GIF) are left to the tool's own reader.
export const unreadableReason = (probe: Pick<ImageProbe, "error" | "format">): string | null =>
  probe.error && probe.format ? probe.error : null;

export function markUnreadable<I extends AnyItem>(item: I, reason: string): I {
  return { ...item, format: null, status: "error", error: reason, unreadable: reason };
}

// The probes of the unreadable paths among these, by path; none when the probe is not there to ask.
export async function unreadablePaths(paths: readonly string[]): Promise<Map<string, ImageProbe & { error: string }>> {
  const reasons = new Map<string, ImageProbe & { error: string }>();
  if (paths.length === 0) return reasons;
  let probes: ImageProbe[];
  try {
    probes = await probeImages([...paths]);
  } catch {
    return reasons;
  }
  for (const probe of probes) {
    const reason = unreadableReason(probe);
    if (reason) reasons.set(probe.path, { ...probe, error: reason });
  }
  return reasons;
}

// A folder's listing reads headers without the reader's reason: only the entries it could not
// size are probed again.
export const unsizedPaths = (entries: readonly { path: string; width: number; height: number }[]): string[] =>
  entries.filter((entry) => entry.path !== "" && (entry.width <= 0 || entry.height <= 0)).map((entry) => entry.path);

// The items in the order of `paths`: the tool's own for readable ones, marked ones for the rest.
export function inPathOrder<I extends AnyItem>(paths: readonly string[], read: readonly I[], unreadable: readonly I[]): I[] {
  const byPath = new Map<string, I[]>();
  for (const item of [...read, ...unreadable]) byPath.set(item.path, [...(byPath.get(item.path) ?? []), item]);
  const seen = new Set<string>();
  const ordered: I[] = [];
  for (const path of paths) {
    if (seen.has(path)) continue;
    seen.add(path);
    ordered.push(...(byPath.get(path) ?? []));
  }
  // Items a tool answered under another path (none today) keep their place at the end.
  for (const item of read) if (!seen.has(item.path)) ordered.push(item);
  return ordered;
}
