// How clips come in: probed by the back end in the desktop application, parsed here from a file
// of the page's own input in the browser preview.
import { assetUrl, gifProbe } from "../../commands";
import { baseName, dirName, fileExtension } from "../../lib/paths";
import { newClipId, type GifClip } from "./model";
import { parseGif } from "./parse";

export const isGifPath = (path: string): boolean => fileExtension(path) === "gif";

export async function probeClip(path: string): Promise<GifClip> {
  const r = await gifProbe(path);
  const num = (v: unknown, fallback = 0) => (typeof v === "number" ? v : fallback);
  return {
    id: newClipId(),
    path,
    name: typeof r.name === "string" && r.name ? r.name : baseName(path),
    directory: dirName(path),
    src: assetUrl(path),
    sizeBytes: num(r.sizeBytes),
    width: num(r.width),
    height: num(r.height),
    frameCount: num(r.frameCount, 1),
    frameDelaysCs: Array.isArray(r.frameDelaysCs) ? r.frameDelaysCs : [10],
    totalDurationMs: num(r.totalDurationMs),
    avgFps: num(r.avgFps),
    loopCount: typeof r.loopCount === "number" ? r.loopCount : null,
    hasTransparency: r.hasTransparency === true,
    colorCount: num(r.colorCount, 256),
  };
}

const pictureSize = (src: string) =>
  new Promise<{ width: number; height: number }>((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve({ width: image.naturalWidth, height: image.naturalHeight });
    image.onerror = () => reject(new Error("Couldn't read the image"));
    image.src = src;
  });

// An unparsable file counts as one frame of 10 hundredths, measured as a picture.
export async function browserClip(file: File): Promise<GifClip> {
  const src = URL.createObjectURL(file);
  const base = { id: newClipId(), path: "", name: file.name, directory: "", src, sizeBytes: file.size };
  try {
    const meta = parseGif(new Uint8Array(await file.arrayBuffer()));
    return {
      ...base,
      width: meta.width,
      height: meta.height,
      frameCount: meta.frameCount,
      frameDelaysCs: meta.frameDelaysCs,
      totalDurationMs: meta.totalDurationMs,
      avgFps: meta.avgFps,
      loopCount: meta.loopCount,
      hasTransparency: meta.hasTransparency,
      colorCount: meta.colorCount,
    };
  } catch {
    const size = await pictureSize(src);
    return {
      ...base,
      ...size,
      frameCount: 1,
      frameDelaysCs: [10],
      totalDurationMs: 100,
      avgFps: 10,
      loopCount: null,
      hasTransparency: false,
      colorCount: 256,
    };
  }
}

// Where document frame i comes from: its clip and the frame within it.
export function clipFrame(clips: readonly GifClip[], index: number): { clip: GifClip; local: number; clipIndex: number } | null {
  let start = 0;
  for (let c = 0; c < clips.length; c++) {
    const count = clips[c].frameCount;
    if (index < start + count) return { clip: clips[c], local: index - start, clipIndex: c };
    start += count;
  }
  return clips.length
    ? { clip: clips[clips.length - 1], local: clips[clips.length - 1].frameCount - 1, clipIndex: clips.length - 1 }
    : null;
}

export const clipStarts = (clips: readonly GifClip[]): number[] => {
  const starts: number[] = [];
  let at = 0;
  for (const c of clips) {
    starts.push(at);
    at += c.frameCount;
  }
  return starts;
};
