// The outline settings the screen sends whole with every export and copy, their defaults, the six
// style presets, and the preparation key (the three settings a preparation depends on).
export type OutlineStyle = "solid" | "double" | "dashed" | "glow";

export interface OutlineConfig {
  autoCutout: boolean;
  denoise: boolean;
  smoothness: number;
  style: OutlineStyle;
  widthRatio: number;
  color: string;
  gapRatio: number;
  featherRatio: number;
  outerWidthRatio: number;
  outerColor: string;
  dashBaseWidthRatio: number;
  dashBaseColor: string;
  dashOffsetRatio: number;
  dashStrokeRatio: number;
  dashLengthRatio: number;
  dashGapRatio: number;
  dashColor: string;
  glowRadiusRatio: number;
  glowIntensity: number;
  glowCoreEdge: boolean;
  shadow: { enabled: boolean; angleDeg: number; distanceRatio: number; blurRatio: number; opacity: number; color: string };
  offset: { enabled: boolean; offsetXRatio: number; offsetYRatio: number; color: string };
  canvasMode: "autoPad" | "keepOriginal";
  extraPaddingRatio: number;
  backgroundMode: "transparent" | "solid";
  backgroundColor: string;
}

export const DEFAULT_CONFIG: OutlineConfig = {
  autoCutout: true,
  denoise: true,
  smoothness: 0.35,
  style: "solid",
  widthRatio: 0.032,
  color: "#FFFFFF",
  gapRatio: 0,
  featherRatio: 0,
  outerWidthRatio: 0.018,
  outerColor: "#111111",
  dashBaseWidthRatio: 0.022,
  dashBaseColor: "#FFFFFF",
  dashOffsetRatio: 0.01,
  dashStrokeRatio: 0.007,
  dashLengthRatio: 0.028,
  dashGapRatio: 0.018,
  dashColor: "#18181B",
  glowRadiusRatio: 0.06,
  glowIntensity: 0.85,
  glowCoreEdge: true,
  shadow: { enabled: true, angleDeg: 135, distanceRatio: 0.014, blurRatio: 0.024, opacity: 0.28, color: "#000000" },
  offset: { enabled: false, offsetXRatio: 0.022, offsetYRatio: 0.022, color: "#FF4D4F" },
  canvasMode: "autoPad",
  extraPaddingRatio: 0.02,
  backgroundMode: "transparent",
  backgroundColor: "#FFFFFF",
};

export type PresetId = "classic" | "bold" | "dashed" | "double" | "glow" | "pop";
type StylePart = Omit<
  OutlineConfig,
  "autoCutout" | "denoise" | "smoothness" | "canvasMode" | "extraPaddingRatio" | "backgroundMode" | "backgroundColor"
>;

const base = (): StylePart => {
  const { autoCutout, denoise, smoothness, canvasMode, extraPaddingRatio, backgroundMode, backgroundColor, ...style } = DEFAULT_CONFIG;
  (void autoCutout, void denoise, void smoothness, void canvasMode, void extraPaddingRatio, void backgroundMode, void backgroundColor);
  return { ...style, shadow: { ...style.shadow }, offset: { ...style.offset } };
};

const preset = (change: (p: StylePart) => void): StylePart => {
  const p = base();
  change(p);
  return p;
};

export const PRESETS: readonly { id: PresetId; style: StylePart }[] = [
  { id: "classic", style: base() },
  {
    id: "bold",
    style: preset((p) => {
      p.widthRatio = 0.058;
      Object.assign(p.shadow, { distanceRatio: 0.01, blurRatio: 0.016, opacity: 0.22 });
    }),
  },
  {
    id: "dashed",
    style: preset((p) => {
      Object.assign(p, { style: "dashed", dashBaseWidthRatio: 0.024, dashOffsetRatio: 0.012 });
      Object.assign(p.shadow, { distanceRatio: 0.012, blurRatio: 0.02, opacity: 0.22 });
    }),
  },
  {
    id: "double",
    style: preset((p) => {
      Object.assign(p, { style: "double", widthRatio: 0.026, outerWidthRatio: 0.02, outerColor: "#2563EB" });
      Object.assign(p.shadow, { blurRatio: 0.022, opacity: 0.26 });
    }),
  },
  {
    id: "glow",
    style: preset((p) => {
      Object.assign(p, { style: "glow", color: "#38BDF8", glowRadiusRatio: 0.065, glowIntensity: 0.9 });
      p.shadow.enabled = false;
    }),
  },
  {
    id: "pop",
    style: preset((p) => {
      p.widthRatio = 0.028;
      p.shadow.enabled = false;
      Object.assign(p.offset, { enabled: true, offsetXRatio: 0.028, offsetYRatio: 0.028 });
    }),
  },
];

export const applyPreset = (config: OutlineConfig, id: PresetId): OutlineConfig => {
  const found = PRESETS.find((p) => p.id === id) ?? PRESETS[0];
  return { ...config, ...found.style, shadow: { ...found.style.shadow }, offset: { ...found.style.offset } };
};

const near = (a: number, b: number) => Math.abs(a - b) <= 0.0001;
const sameColor = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

/** The first preset whose style, switches and telling fields match the configuration. */
export function matchingPreset(c: OutlineConfig): PresetId | null {
  for (const { id, style: p } of PRESETS) {
    if (p.style !== c.style || p.shadow.enabled !== c.shadow.enabled || p.offset.enabled !== c.offset.enabled) continue;
    const ok =
      p.style === "solid"
        ? near(p.widthRatio, c.widthRatio) &&
          sameColor(p.color, c.color) &&
          near(p.gapRatio, c.gapRatio) &&
          near(p.featherRatio, c.featherRatio) &&
          (!p.offset.enabled || sameColor(p.offset.color, c.offset.color))
        : p.style === "double"
          ? near(p.widthRatio, c.widthRatio) &&
            near(p.outerWidthRatio, c.outerWidthRatio) &&
            sameColor(p.color, c.color) &&
            sameColor(p.outerColor, c.outerColor)
          : p.style === "dashed"
            ? near(p.dashBaseWidthRatio, c.dashBaseWidthRatio) &&
              near(p.dashOffsetRatio, c.dashOffsetRatio) &&
              sameColor(p.dashColor, c.dashColor)
            : near(p.glowRadiusRatio, c.glowRadiusRatio) && sameColor(p.color, c.color);
    if (ok) return id;
  }
  return null;
}

export const prepKey = (c: Pick<OutlineConfig, "autoCutout" | "denoise" | "smoothness">) =>
  `${c.autoCutout}:${c.denoise}:${Math.round(Math.min(1, Math.max(0, c.smoothness)) * 100)}`;

export const contourKey = (path: string, c: OutlineConfig) =>
  `${path}|${prepKey(c)}|${(c.dashBaseWidthRatio + c.dashOffsetRatio).toFixed(4)}`;
