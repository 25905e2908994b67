import { afterEach, expect, test, vi } from "vitest";
import { latestRequests } from "../src/workspaces/shared/useLatestRequest";

afterEach(() => {
  vi.useRealTimers();
});

test("only the newest ticket's answer counts; dropping makes every ticket stale", () => {
  const latest = latestRequests();
  const first = latest.begin();
  const second = latest.begin();
  expect([latest.isLatest(first), latest.isLatest(second)]).toEqual([false, true]);
  latest.drop();
  expect(latest.isLatest(second)).toBe(false);
  expect(latest.isLatest(latest.begin())).toBe(true);
});

test("a debounced request is sent after the quiet spell, and an answer on its way is stale at once", () => {
  vi.useFakeTimers();
  const latest = latestRequests();
  const sent: number[] = [];
  const inFlight = latest.begin();
  latest.debounce(300, (ticket) => sent.push(ticket));
  expect(latest.isLatest(inFlight)).toBe(false); // before the new request goes out
  vi.advanceTimersByTime(299);
  expect(sent).toEqual([]);
  vi.advanceTimersByTime(1);
  expect(sent).toHaveLength(1);
  expect(latest.isLatest(sent[0])).toBe(true);
  // A change within the spell cancels the pending send (an effect's cleanup) and takes its own ticket.
  const cancel = latest.debounce(300, (ticket) => sent.push(ticket));
  cancel();
  latest.debounce(300, (ticket) => sent.push(ticket));
  vi.advanceTimersByTime(300);
  expect(sent).toHaveLength(2);
  expect(latest.isLatest(sent[0])).toBe(false);
  expect(latest.isLatest(sent[1])).toBe(true);
});
