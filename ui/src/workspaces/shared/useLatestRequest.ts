// Requests whose answers may come back out of order: each takes a ticket, and only the newest
// ticket's answer is shown. A debounced request takes its ticket at once, so an answer already on
// its way is stale from the moment the input changes, not from when the new request goes out.
import { useState } from "react";

export interface LatestRequest {
  begin: () => number;
  isLatest: (ticket: number) => boolean;
  drop: () => void; // every ticket so far goes stale (the screen was cleared, the run cancelled)
  // Starts `send` with a fresh ticket after `ms` of quiet; answers the cancel for an effect's cleanup.
  debounce: (ms: number, send: (ticket: number) => void) => () => void;
}

export function latestRequests(): LatestRequest {
  let newest = 0;
  return {
    begin: () => ++newest,
    isLatest: (ticket) => ticket === newest,
    drop: () => {
      newest += 1;
    },
    debounce: (ms, send) => {
      const ticket = ++newest;
      const timer = setTimeout(() => send(ticket), ms);
      return () => clearTimeout(timer);
    },
  };
}

// One ticket counter for the life of the component.
export function useLatestRequest(): LatestRequest {
  return useState(latestRequests)[0];
}
