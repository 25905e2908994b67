// Folders and files coming in: listings, probes and thumbnails.
import { plain, withFallback } from "./core";
import type { ConvertibleImageEntry, ImageEntry, ImageProbe } from "./types";

export const listImages = withFallback<[string], ImageEntry[]>(
  "list_images",
  () => [],
  (dir) => ({ dir }),
);
export const listConvertibleImages = withFallback<[string], ConvertibleImageEntry[]>(
  "list_convertible_images",
  () => [],
  (dir) => ({ dir }),
);
export const probeImages = withFallback<[string[]], ImageProbe[]>(
  "probe_images",
  () => [],
  (paths) => ({ paths }),
);
// The path of the thumbnail file; the cached thumbnail addresses of the workspaces build on it
// and answer the source itself outside the application.
export const getThumbnail = plain<[string, number], string>("get_thumbnail", (path, maxEdge) => ({ path, maxEdge }));
