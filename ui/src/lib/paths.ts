// Paths and file names as the interface reads them. Paths may use "/" or "\" (the same interface
// serves Windows builds), so nothing here asks the platform.

export const INTAKE_EXTENSIONS = ["png", "jpg", "jpeg", "webp", "tif", "tiff", "bmp", "gif", "heic", "heif", "avif"];

const DRIVE_ROOT = /^[A-Za-z]:[\\/]/;
const TRAILING = /[\\/]+$/;
const isSeparator = (c: string) => c === "/" || c === "\\";

// "/x", "C:\x" or "C:/x", and "\\server\share".
export function isAbsolutePath(path: string): boolean {
  return path.startsWith("/") || DRIVE_ROOT.test(path) || /^\\\\[^\\]+\\[^\\]+/.test(path);
}

// Inside a thumbnails folder: such files are never made into thumbnails again.
export function isThumbnailPath(path: string): boolean {
  const lower = path.toLowerCase();
  return lower.includes("/thumbnails/") || lower.includes("\\thumbnails\\");
}

export function pathSeparator(path: string): "/" | "\\" {
  return path.includes("\\") || DRIVE_ROOT.test(path) ? "\\" : "/";
}

// "/" stays "/", a drive root stays one ("C:" becomes "C:\"), and a path of separators only
// becomes its first kind of separator.
export function trimTrailingSeparators(path: string): string {
  if (path === "") return "";
  const trimmed = path.replace(TRAILING, "");
  if (trimmed === "") return path.startsWith("\\") ? "\\" : "/";
  if (/^[A-Za-z]:$/.test(trimmed)) return trimmed + (path.length > 2 ? path[2] : "\\");
  return trimmed;
}

const lastSeparator = (path: string) => Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));

export function baseName(path: string): string {
  if (path !== "" && [...path].every(isSeparator)) return path;
  const trimmed = trimTrailingSeparators(path);
  return trimmed.slice(lastSeparator(trimmed) + 1);
}

export function dirName(path: string): string {
  const trimmed = trimTrailingSeparators(path);
  const at = lastSeparator(trimmed);
  if (at < 0) return "";
  if (at === 0) return trimmed[0];
  const head = trimmed.slice(0, at);
  return /^[A-Za-z]:$/.test(head) ? head + trimmed[at] : head;
}

// Parts lose their own leading and trailing separators; empty parts are dropped; the folder's
// separator joins them, once, also after a root.
export function joinPath(folder: string, ...parts: string[]): string {
  const cleaned = parts.map((p) => p.replace(/^[\\/]+/, "").replace(TRAILING, "")).filter((p) => p !== "");
  if (folder === "") return cleaned.join("/");
  if (cleaned.length === 0) return folder;
  const base = trimTrailingSeparators(folder);
  const separator = pathSeparator(base); // "C:" counts as the drive root "C:\"
  const glue = isSeparator(base[base.length - 1]) ? "" : separator;
  return base + glue + cleaned.join(separator);
}

// The lower-cased text after the last ".", or empty.
export function fileExtension(path: string): string {
  const name = path.slice(lastSeparator(path) + 1);
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}

export const isIntakeImage = (path: string): boolean => INTAKE_EXTENSIONS.includes(fileExtension(path));

// The extension keeps its dot and its case. A name whose only dot leads it is a hidden file's
// base without an extension, or with `leadingDot` "extension" (typed text such as ".png") an
// extension with an empty base.
export function splitFileName(name: string, leadingDot: "base" | "extension" = "base"): { base: string; extension: string } {
  const dot = name.lastIndexOf(".");
  const splits = leadingDot === "extension" ? dot >= 0 : dot > 0;
  return splits ? { base: name.slice(0, dot), extension: name.slice(dot) } : { base: name, extension: "" };
}

// What a suffix field keeps of the typed text: no character a file name may not hold on any of
// the platforms, and no leading white space.
export function sanitizeSuffix(text: string): string {
  return text.replace(/[\\/:*?"<>|]/g, "").replace(/^\s+/, "");
}

// Two spellings of one folder: trailing separators and letter case do not count.
export function isSameFolder(a: string, b: string): boolean {
  return trimTrailingSeparators(a).toLowerCase() === trimTrailingSeparators(b).toLowerCase();
}
