// Window tests and benchmarks count how often each item's card or row is drawn by setting
// `window.__velmoraRenderProbe`; unset, a draw pays one property lookup.
type Probe = (id: string) => void;

export function noteRender(id: string): void {
  (window as { __velmoraRenderProbe?: Probe }).__velmoraRenderProbe?.(id);
}
