// The GIF editor's rendered preview as the screen keeps it.

export interface RenderResult {
  output: string;
  width: number;
  height: number;
  bytesOut: number;
}

export interface PreviewState {
  status: "idle" | "running" | "done" | "error";
  done: { url: string; result: RenderResult } | null;
  error: string | null;
  stale: boolean;
}

export const IDLE: PreviewState = { status: "idle", done: null, error: null, stale: false };

/** The key of the clips and parameters a render is made from. */
export const renderKey = (snapshot: object): string => JSON.stringify(snapshot);

/**
 * The state a finished render leaves: done with its picture, and stale when the clips or the
 * parameters moved on while it was rendering (`madeFor` and `current` are their keys), so that
 * the old picture is never shown as current and the next render follows.
 */
export function renderedPreview(url: string, result: RenderResult, madeFor: string, current: string): PreviewState {
  return { status: "done", done: { url, result }, error: null, stale: madeFor !== current };
}
