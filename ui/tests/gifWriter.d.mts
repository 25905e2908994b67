// Types of the test GIF writer.
export interface FrameSpec {
  left?: number;
  top?: number;
  width: number;
  height: number;
  delay?: number;
  disposal?: number;
  transparent?: number;
  local?: number[][];
  interlaced?: boolean;
  indices?: number[];
  minCodeSize?: number;
  data?: number[];
}
export interface GifSpec {
  width: number;
  height: number;
  palette?: number[][] | null;
  loop?: number | null;
  loopId?: string;
  frames: FrameSpec[];
}
export function lzwLiterals(indices: number[], minCodeSize?: number): number[];
export function writeGif(spec: GifSpec): Uint8Array;
