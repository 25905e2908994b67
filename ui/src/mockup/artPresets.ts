// The art backgrounds: the same document the back end paints from, grouped for the picker.
import presets from "../../../config/mockup-art-presets.json";

export interface ArtLinearStop {
  pos: number;
  color: string;
}
export interface ArtRadialStop {
  pos: number;
  color: string;
  alpha: number;
}
export interface ArtRadialLayer {
  cx: number;
  cy: number;
  rx: number;
  ry: number;
  stops: ArtRadialStop[];
}
export interface ArtBackgroundPreset {
  id: string;
  group: ArtBackgroundGroup;
  angleDeg: number;
  linearStops: ArtLinearStop[];
  radials?: ArtRadialLayer[];
}

export const ART_BACKGROUND_GROUPS = ["gradient", "cosmic", "mystic", "radiant"] as const;
export type ArtBackgroundGroup = (typeof ART_BACKGROUND_GROUPS)[number];

export const ART_BACKGROUND_PRESETS = presets as ArtBackgroundPreset[];

export const findArtBackgroundPreset = (id: string | null | undefined): ArtBackgroundPreset | undefined =>
  id ? ART_BACKGROUND_PRESETS.find((preset) => preset.id === id) : undefined;
