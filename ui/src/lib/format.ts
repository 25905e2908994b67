// Sizes as the interface writes them.

// "—" for anything that is not a finite number above 0; bytes below 1 KiB; KB below 1 MiB; MB
// beyond (there is no larger unit). One decimal below 10, whole numbers from 10 on.
export function formatBytes(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return "—";
  if (bytes < 1024) return `${bytes} B`;
  const scaled = (value: number) => (value < 10 ? value.toFixed(1) : String(Math.round(value)));
  const kib = bytes / 1024;
  if (kib < 1024) return `${scaled(kib)} KB`;
  return `${scaled(kib / 1024)} MB`;
}
