// Small pictures of local files: one `get_thumbnail` per path, version and size for the life of
// the interface (up to a cache of 600 answers), and the way back from an address to its path.
import { assetUrl, desktop, getThumbnail } from "../../commands";
import { isAbsolutePath, isThumbnailPath } from "../../lib/paths";
import { noteThumbnailRequest } from "./probes";

export const THUMBNAIL_URL_CACHE_SIZE = 600;
export const DEFAULT_THUMBNAIL_EDGE = 360;

// First in, first out: a hit does not refresh a key, so the cache needs no bookkeeping per read.
const cache = new Map<string, Promise<string>>();

export function thumbnailUrl(path: string, version = "", maxEdge = DEFAULT_THUMBNAIL_EDGE): Promise<string> {
  if (!desktop) return Promise.resolve(assetUrl(path));
  const key = `${path}|${version}|${maxEdge}`;
  const cached = cache.get(key);
  if (cached) return cached;
  noteThumbnailRequest(path);
  // A thumbnail that cannot be made shows the source itself, and that answer is kept too.
  const answer = getThumbnail(path, maxEdge).then(
    (file) => assetUrl(file) + version,
    () => assetUrl(path) + version,
  );
  if (cache.size >= THUMBNAIL_URL_CACHE_SIZE) cache.delete(cache.keys().next().value as string);
  cache.set(key, answer);
  return answer;
}

export function clearThumbnailCacheForTests(): void {
  cache.clear();
}

// The local path and version ("?v=…", or empty) of one of the shell's local-file addresses;
// nothing for other addresses and for thumbnails themselves, so no thumbnail is made of one.
export function parseAssetUrl(url: string): { path: string; version: string } | null {
  if (!desktop) return null;
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return null;
  }
  const fileScheme = (parsed.protocol === "asset:" && parsed.hostname === "localhost") || parsed.hostname === "asset.localhost";
  if (!fileScheme) return null;
  let path: string;
  try {
    path = decodeURIComponent(parsed.pathname);
  } catch {
    return null;
  }
  if (path.startsWith("//")) path = path.slice(1);
  if (/^\/[A-Za-z]:[\\/]/.test(path)) path = path.slice(1);
  if (!isAbsolutePath(path) || isThumbnailPath(path)) return null;
  return { path, version: parsed.search };
}
