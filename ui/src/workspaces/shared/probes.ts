// Window tests and benchmarks watch the interface's work through these hooks: how often each
// item's card or row is drawn (`window.__velmoraRenderProbe`) and which thumbnails are asked of
// the back end (`window.__velmoraThumbnailProbe`). Unset, each costs one property lookup.
type Probe = (key: string) => void;
type Probes = { __velmoraRenderProbe?: Probe; __velmoraThumbnailProbe?: Probe };

const probes = (): Probes => (typeof window === "undefined" ? {} : (window as Probes));

export const noteRender = (id: string): void => probes().__velmoraRenderProbe?.(id);
export const noteThumbnailRequest = (path: string): void => probes().__velmoraThumbnailProbe?.(path);
