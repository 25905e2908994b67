// The vectorize screen's preview record and how a trace's answer changes it.

// What the screen reads of a preview's answer.
export interface PreviewAnswer {
  previewPath: string;
  tracedWidth: number;
  tracedHeight: number;
  bytesOut: number;
  pathCount: number;
  colorCount: number;
  elapsedMs: number;
}

export interface Preview extends Omit<PreviewAnswer, "previewPath"> {
  status: "idle" | "running" | "done" | "error";
  previewPath: string | null;
  svgSrc: string | null;
  error: string | null;
}

export const IDLE_PREVIEW: Preview = {
  status: "idle",
  previewPath: null,
  svgSrc: null,
  tracedWidth: 0,
  tracedHeight: 0,
  bytesOut: 0,
  pathCount: 0,
  colorCount: 0,
  elapsedMs: 0,
  error: null,
};

export type TraceEvent = { kind: "started" } | { kind: "done"; answer: PreviewAnswer; svgSrc: string } | { kind: "failed"; error: string };

/**
 * The preview after a step of a trace. While tracing, the last picture stays on the stage until
 * the answer replaces it. A failure keeps nothing of the last result: its picture, size and counts
 * were made with other options, and copying them would hand out markup the current options do not
 * give.
 */
export function previewAfter(current: Preview, event: TraceEvent): Preview {
  switch (event.kind) {
    case "started":
      return { ...current, status: "running", error: null };
    case "done": {
      const { answer } = event;
      return {
        status: "done",
        previewPath: answer.previewPath,
        svgSrc: event.svgSrc,
        tracedWidth: answer.tracedWidth,
        tracedHeight: answer.tracedHeight,
        bytesOut: answer.bytesOut,
        pathCount: answer.pathCount,
        colorCount: answer.colorCount,
        elapsedMs: answer.elapsedMs,
        error: null,
      };
    }
    case "failed":
      return { ...IDLE_PREVIEW, status: "error", error: event.error };
  }
}

// The markup can be copied only while a preview of the current options stands.
export const copyable = (preview: Preview): boolean => preview.svgSrc !== null;
