// The mockup tool's data and layout maths, shared by the workspace and its preview. The placement
// and bar rules equal the back end's renderer, so a device drawn here sits where the export puts it.
import { splitFileName } from "../lib/paths";
import { findArtBackgroundPreset } from "./artPresets";

export interface FrameDims {
  width: number;
  height: number;
}
export interface ScreenRect {
  x: number;
  y: number;
  width: number;
  height: number;
}
export interface SafeInsets {
  top: number;
  right: number;
  bottom: number;
  left: number;
}
export interface AssetRef {
  file: string;
  sha256: string;
  sizeBytes: number;
}
export interface VariantEntry {
  id: string;
  displayName: string;
  orientation: string;
  hexColor: string;
  frameSize: FrameDims;
  screen: ScreenRect;
  safeInsets: SafeInsets | null;
  frame: AssetRef;
  mask: AssetRef;
  thumb: AssetRef;
  builtinFallback?: boolean;
}
export interface DeviceEntry {
  id: string;
  category: string;
  brand: string;
  displayName: string;
  releaseYear: number | null;
  sortOrder: number;
  featured: boolean;
  rotatable?: boolean | null;
  minAppVersion: string | null;
  variants: VariantEntry[];
}

export type ShellVariant =
  "safari-light" | "safari-dark" | "chrome-light" | "chrome-dark" | "minimal-light" | "minimal-dark" | "card-plain";
export type DeviceSelection =
  | { kind: "raster"; deviceId: string; variantId: string; rotated: boolean }
  | { kind: "procedural"; shell: ShellVariant; addressBarText: string; cornerRadius: number; showBorder: boolean };
export type ScreenFit = "cover" | "contain" | "window" | "stretch";
export type BackgroundMode = "transparent" | "solid" | "gradient" | "image";
export interface BackgroundConfig {
  mode: BackgroundMode;
  presetId: string | null;
  solidColor: string;
  gradientFrom: string;
  gradientTo: string;
  gradientAngleDeg: number;
  imagePath: string | null;
  imageBlur: number;
}
export type ShadowPreset = "none" | "soft" | "floating" | "dramatic";
export interface ShadowConfig {
  preset: ShadowPreset;
  opacity: number;
  blurRatio: number;
  offsetYRatio: number;
}
export interface DeviceSettings {
  screenFit: ScreenFit;
  containFillColor: string;
  screenPanX: number;
  screenPanY: number;
  screenWindowScale: number;
  screenAvoidNotch: boolean;
  screenWindowRadius: number;
  screenWindowShadow: boolean;
  screenBgSource: "matchCanvas" | "custom";
  screenBackground: BackgroundConfig;
  deviceScale: number;
  offsetX: number;
  offsetY: number;
  rotationDeg: number;
}
export type CanvasPreset = "16:9" | "3:2" | "4:3" | "5:4" | "1:1" | "4:5" | "3:4" | "2:3" | "9:16";
export type DeviceCategory = "phone" | "tablet" | "laptop" | "browser" | "none";

export const CANVAS_PRESET_OPTIONS: readonly { id: CanvasPreset; width: number; height: number }[] = [
  { id: "16:9", width: 1920, height: 1080 },
  { id: "3:2", width: 1920, height: 1280 },
  { id: "4:3", width: 1920, height: 1440 },
  { id: "5:4", width: 1920, height: 1536 },
  { id: "1:1", width: 1920, height: 1920 },
  { id: "4:5", width: 1536, height: 1920 },
  { id: "3:4", width: 1440, height: 1920 },
  { id: "2:3", width: 1280, height: 1920 },
  { id: "9:16", width: 1080, height: 1920 },
];

export function canvasDimensionsForPreset(preset: string, scale: number): { width: number; height: number } {
  const base = CANVAS_PRESET_OPTIONS.find((o) => o.id === preset) ?? CANVAS_PRESET_OPTIONS[2];
  const k = scale >= 2 ? 2 : 1;
  return { width: base.width * k, height: base.height * k };
}

export const ROTATION_ANGLE_PRESETS = [-15, -8, -4, 0, 4, 8, 15] as const;

export const MOCKUP_POSITION_PRESETS = {
  center: { deviceScale: 0.8, offsetX: 0, offsetY: 0, rotationDeg: 0 },
  bottom: { deviceScale: 0.94, offsetX: 0, offsetY: 0.22, rotationDeg: 0 },
  top: { deviceScale: 0.94, offsetX: 0, offsetY: -0.22, rotationDeg: 0 },
  right: { deviceScale: 0.9, offsetX: 0.22, offsetY: 0, rotationDeg: 0 },
  left: { deviceScale: 0.9, offsetX: -0.22, offsetY: 0, rotationDeg: 0 },
  corner: { deviceScale: 1.08, offsetX: 0.16, offsetY: 0.16, rotationDeg: -4 },
} as const;
export type PositionPreset = keyof typeof MOCKUP_POSITION_PRESETS;

export function matchPositionPreset(s: Pick<DeviceSettings, "deviceScale" | "offsetX" | "offsetY" | "rotationDeg">): PositionPreset | null {
  for (const [id, p] of Object.entries(MOCKUP_POSITION_PRESETS)) {
    if (
      Math.abs(s.offsetX - p.offsetX) <= 0.015 &&
      Math.abs(s.offsetY - p.offsetY) <= 0.015 &&
      Math.abs(s.deviceScale - p.deviceScale) <= 0.02 &&
      Math.abs(s.rotationDeg - p.rotationDeg) <= 0.5
    )
      return id as PositionPreset;
  }
  return null;
}

export const BROWSER_SHELL_OPTIONS: readonly ShellVariant[] = [
  "safari-light",
  "safari-dark",
  "chrome-light",
  "chrome-dark",
  "minimal-light",
  "minimal-dark",
];

export const SHADOW_PRESET_VALUES: Record<ShadowPreset, Omit<ShadowConfig, "preset">> = {
  none: { opacity: 0, blurRatio: 0.03, offsetYRatio: 0 },
  soft: { opacity: 0.26, blurRatio: 0.045, offsetYRatio: 0.025 },
  floating: { opacity: 0.34, blurRatio: 0.068, offsetYRatio: 0.042 },
  dramatic: { opacity: 0.48, blurRatio: 0.085, offsetYRatio: 0.055 },
};

export const SOLID_BG_PRESETS = [
  "#0A0A0C",
  "#FFFFFF",
  "#E5E7EB",
  "#AEB4BE",
  "#646B75",
  "#2B3038",
  "#F3EDE2",
  "#1F2937",
  "#F45B69",
  "#F98948",
  "#F6C33D",
  "#B8C430",
  "#7AC142",
  "#34C06C",
  "#2A9299",
  "#1E84C9",
  "#4169B8",
  "#5A5CA8",
  "#744CA0",
  "#E64486",
  "#F9A8A8",
  "#FBC2A6",
  "#FCD9A4",
  "#FBF3A8",
  "#C5F0B5",
  "#B5F2CF",
  "#AEE8E3",
  "#AEDCF2",
  "#A3C6FB",
  "#C1B6FA",
  "#F2BFFA",
  "#FBC5E2",
] as const;

export const DEFAULT_SCREEN_BACKGROUND: BackgroundConfig = {
  mode: "gradient",
  presetId: "cosmic-aurora",
  solidColor: "#1F2937",
  gradientFrom: "#1E1B4B",
  gradientTo: "#312E81",
  gradientAngleDeg: 135,
  imagePath: null,
  imageBlur: 0,
};

export const DEFAULT_CANVAS_BACKGROUND: BackgroundConfig = {
  mode: "gradient",
  presetId: "gradient-vivid",
  solidColor: "#E5E7EB",
  gradientFrom: "#F443A5",
  gradientTo: "#240B6B",
  gradientAngleDeg: 135,
  imagePath: null,
  imageBlur: 0,
};

export const DEFAULT_DEVICE_SETTINGS: DeviceSettings = {
  screenFit: "cover",
  containFillColor: "#000000",
  screenPanX: 0,
  screenPanY: 0,
  screenWindowScale: 0.86,
  screenAvoidNotch: true,
  screenWindowRadius: 12,
  screenWindowShadow: true,
  screenBgSource: "matchCanvas",
  screenBackground: DEFAULT_SCREEN_BACKGROUND,
  deviceScale: 0.8,
  offsetX: 0,
  offsetY: 0,
  rotationDeg: 0,
};

export const SAFARI_LIGHT: DeviceSelection = {
  kind: "procedural",
  shell: "safari-light",
  addressBarText: "",
  cornerRadius: 12,
  showBorder: true,
};
export const CARD_PLAIN: DeviceSelection = {
  kind: "procedural",
  shell: "card-plain",
  addressBarText: "",
  cornerRadius: 12,
  showBorder: false,
};

export const DEFAULT_SHADOW: ShadowConfig = { preset: "soft", ...SHADOW_PRESET_VALUES.soft };
export const DEFAULT_MOCKUP_SUFFIX = "-mockup";
export const MOCKUP_EXTENSIONS = ["jpg", "jpeg", "png", "webp", "heic", "heif", "tif", "tiff"] as const;

// Nearest whole number, halves away from zero, as the renderer rounds.
export const roundHalfAway = (v: number): number => Math.sign(v) * Math.floor(Math.abs(v) + 0.5);
const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), hi);

export function shellBarHeight(shell: ShellVariant, screenshotWidth: number): number {
  const sw = screenshotWidth;
  if (shell === "safari-light" || shell === "safari-dark") return roundHalfAway(clamp(0.042 * sw, 36, 92));
  if (shell === "chrome-light" || shell === "chrome-dark") return roundHalfAway(clamp(0.056 * sw, 48, 120));
  if (shell === "minimal-light" || shell === "minimal-dark") return roundHalfAway(clamp(0.032 * sw, 28, 72));
  return 0;
}

export interface Placement {
  x: number;
  y: number;
  width: number;
  height: number;
}

export function placeDevice(
  naturalW: number,
  naturalH: number,
  canvasW: number,
  canvasH: number,
  s: Pick<DeviceSettings, "deviceScale" | "offsetX" | "offsetY">,
): Placement {
  const scale = clamp(s.deviceScale, 0.4, 1.3);
  const nw = Math.max(naturalW, 1),
    nh = Math.max(naturalH, 1);
  const k = scale * Math.min(canvasW / nw, canvasH / nh);
  const width = clamp(roundHalfAway(nw * k), 16, 8192);
  const height = clamp(roundHalfAway(nh * k), 16, 8192);
  const ox = clamp(s.offsetX, -0.6, 0.6),
    oy = clamp(s.offsetY, -0.6, 0.6);
  return { x: roundHalfAway((ox + 0.5) * canvasW - width / 2), y: roundHalfAway((oy + 0.5) * canvasH - height / 2), width, height };
}

// The variant as drawn: turned by 90 degrees counter-clockwise when the selection says so.
export function effectiveVariantForSelection(variant: VariantEntry, rotated: boolean): VariantEntry {
  if (!rotated) return variant;
  const { frameSize: f, screen: s, safeInsets: i } = variant;
  return {
    ...variant,
    orientation: variant.orientation === "portrait" ? "landscape" : "portrait",
    frameSize: { width: f.height, height: f.width },
    screen: { x: s.y, y: Math.max(0, f.width - s.x - s.width), width: s.height, height: s.width },
    safeInsets: i ? { top: i.right, right: i.bottom, bottom: i.left, left: i.top } : null,
  };
}

export const variantKey = (deviceId: string, variantId: string) => `${deviceId}/${variantId}`;

export function isDeviceRotatable(device: DeviceEntry): boolean {
  if (device.rotatable === false) return false;
  return device.category === "phone" || device.category === "tablet";
}

export function defaultScreenFitForCategory(category: DeviceCategory): ScreenFit {
  return category === "laptop" ? "window" : "cover";
}

export function categoryOfSelection(selection: DeviceSelection, devices: readonly DeviceEntry[]): DeviceCategory {
  if (selection.kind === "procedural") return selection.shell === "card-plain" ? "none" : "browser";
  const device = devices.find((d) => d.id === selection.deviceId);
  return (device?.category as DeviceCategory | undefined) ?? "phone";
}

// The best device (and variant) for a screenshot of the given size, within a category when given.
export function pickBestDeviceInCategory(
  devices: readonly DeviceEntry[],
  width: number | null,
  height: number | null,
  category?: DeviceCategory,
): DeviceSelection | null {
  const a = width && height ? width / height : 9 / 19.5;
  const landscape = a > 1.05;
  let best: { score: number; sort: number; index: number; selection: DeviceSelection } | null = null;
  devices.forEach((device, index) => {
    if (category && device.category !== category) return;
    const candidates: { variant: VariantEntry; rotated: boolean }[] = device.variants.map((variant) => ({ variant, rotated: false }));
    if (isDeviceRotatable(device)) {
      for (const variant of device.variants) {
        const other = variant.orientation === "portrait" ? "landscape" : "portrait";
        if (!device.variants.some((v) => v.orientation === other)) candidates.push({ variant, rotated: true });
      }
    }
    for (const { variant, rotated } of candidates) {
      const v = effectiveVariantForSelection(variant, rotated);
      const screenAspect = v.screen.width / Math.max(v.screen.height, 1);
      const screenLandscape = screenAspect > 1.05;
      const score = Math.abs(Math.log(screenAspect / a)) + (screenLandscape !== landscape ? 0.45 : 0) + (device.featured ? -0.05 : 0);
      if (!best || score < best.score || (score === best.score && device.sortOrder < best.sort)) {
        best = { score, sort: device.sortOrder, index, selection: { kind: "raster", deviceId: device.id, variantId: variant.id, rotated } };
      }
    }
  });
  return best ? (best as { selection: DeviceSelection }).selection : null;
}

export function pickInitialDeviceForImage(
  devices: readonly DeviceEntry[],
  width: number | null,
  height: number | null,
  category?: DeviceCategory,
): DeviceSelection {
  if (category === "none") return CARD_PLAIN;
  if (category === "browser") return SAFARI_LIGHT;
  return pickBestDeviceInCategory(devices, width, height, category) ?? SAFARI_LIGHT;
}

// The exported file's path beside the screenshot (or in the chosen folder).
export function buildMockupOutputPath(inputPath: string, format: "png" | "jpeg" | "webp", suffix: string, folder: string | null): string {
  const slash = inputPath.lastIndexOf("/");
  const dir = folder ?? (slash >= 0 ? inputPath.slice(0, slash) : ".");
  const name = slash >= 0 ? inputPath.slice(slash + 1) : inputPath;
  const stem = splitFileName(name).base;
  const ext = format === "jpeg" ? "jpg" : format;
  const trimmed = suffix.trim() || DEFAULT_MOCKUP_SUFFIX;
  return `${dir.replace(/\/+$/, "")}/${stem}${trimmed}.${ext}`;
}

// The first and last linear colours and the angle of an art preset, as the picker sets them.
export function backgroundFromPreset(base: BackgroundConfig, presetId: string): BackgroundConfig {
  const preset = findArtBackgroundPreset(presetId);
  if (!preset) return base;
  const stops = preset.linearStops;
  return {
    ...base,
    mode: "gradient",
    presetId,
    gradientAngleDeg: preset.angleDeg,
    gradientFrom: stops[0]?.color ?? base.gradientFrom,
    gradientTo: stops[stops.length - 1]?.color ?? base.gradientTo,
  };
}

export interface TemplateSlot {
  category: "phone" | "tablet" | "laptop";
  deviceScale: number;
  offsetX: number;
  offsetY: number;
  rotationDeg: number;
  zIndex: number;
}
export interface MultiDeviceTemplate {
  id: string;
  label: string;
  slots: TemplateSlot[];
}

const slot = (
  category: TemplateSlot["category"],
  deviceScale: number,
  offsetX: number,
  offsetY: number,
  rotationDeg: number,
  zIndex: number,
): TemplateSlot => ({ category, deviceScale, offsetX, offsetY, rotationDeg, zIndex });

export const MULTI_DEVICE_TEMPLATES: readonly MultiDeviceTemplate[] = [
  { id: "duo-phone-side", label: "2× Side by Side", slots: [slot("phone", 0.78, -0.2, 0, 0, 0), slot("phone", 0.78, 0.2, 0, 0, 1)] },
  {
    id: "duo-phone-overlap",
    label: "2× Overlap",
    slots: [slot("phone", 0.74, -0.16, -0.04, -4, 0), slot("phone", 0.82, 0.14, 0.05, 0, 1)],
  },
  { id: "duo-phone-fan", label: "2× Fan Tilt", slots: [slot("phone", 0.78, -0.17, 0.02, -8, 0), slot("phone", 0.78, 0.17, 0.02, 8, 1)] },
  { id: "duo-phone-stagger", label: "2× Staggered", slots: [slot("phone", 0.8, -0.19, 0.1, 0, 0), slot("phone", 0.8, 0.19, -0.09, 0, 1)] },
  {
    id: "trio-phone-hero",
    label: "3× Center Hero",
    slots: [slot("phone", 0.68, -0.27, 0.05, -8, 0), slot("phone", 0.82, 0, 0, 0, 2), slot("phone", 0.68, 0.27, 0.05, 8, 1)],
  },
  {
    id: "trio-phone-cascade",
    label: "3× Cascade",
    slots: [slot("phone", 0.68, -0.26, -0.07, -4, 0), slot("phone", 0.75, 0, 0, 0, 1), slot("phone", 0.82, 0.26, 0.07, 4, 2)],
  },
  {
    id: "laptop-phone-right",
    label: "Laptop + Phone R",
    slots: [slot("laptop", 0.82, -0.06, -0.02, 0, 0), slot("phone", 0.58, 0.3, 0.14, 0, 1)],
  },
  {
    id: "laptop-phone-left",
    label: "Laptop + Phone L",
    slots: [slot("laptop", 0.82, 0.06, -0.02, 0, 0), slot("phone", 0.58, -0.3, 0.14, 0, 1)],
  },
  { id: "tablet-phone", label: "Tablet + Phone", slots: [slot("tablet", 0.8, -0.08, -0.02, 0, 0), slot("phone", 0.6, 0.28, 0.12, 0, 1)] },
  {
    id: "trio-responsive",
    label: "All-in-One 3×",
    slots: [slot("laptop", 0.8, 0, -0.07, 0, 0), slot("tablet", 0.54, -0.28, 0.16, 0, 1), slot("phone", 0.5, 0.3, 0.18, 0, 2)],
  },
];
