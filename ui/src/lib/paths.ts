// Paths and file names as the interface reads them.

export const INTAKE_EXTENSIONS = ["png", "jpg", "jpeg", "webp", "tif", "tiff", "bmp", "gif", "heic", "heif", "avif"];

// The lower-cased text after the last ".", or empty.
export function fileExtension(path: string): string {
  const name = path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}

export const isIntakeImage = (path: string): boolean => INTAKE_EXTENSIONS.includes(fileExtension(path));
