// The twenty tools, the four groups of the home screen and the default pins of the rail.
import type { LucideIcon } from "lucide-react";
import {
  ArrowRightLeft,
  Columns3,
  Crop,
  Eraser,
  Film,
  Grid2x2,
  ImageUpscale,
  Lasso,
  PenTool,
  RotateCw,
  ScanFace,
  ShieldCheck,
  ShoppingBag,
  Shrink,
  Smartphone,
  Stamp,
  Sticker,
  TextCursorInput,
  WandSparkles,
  Workflow,
} from "lucide-react";

export const TOOL_IDS = [
  "cutout",
  "remove-bg",
  "upscale",
  "eraser",
  "face-mosaic",
  "crop",
  "rotate",
  "split",
  "stitch",
  "mockup",
  "compress",
  "gif-editor",
  "convert",
  "vectorize",
  "watermark",
  "rename",
  "exif",
  "ecommerce",
  "outline",
  "pipeline",
] as const;

export type ToolId = (typeof TOOL_IDS)[number];

export interface ToolDefinition {
  id: ToolId;
  labelKey: `tool.${ToolId}.label`;
  descriptionKey: `tool.${ToolId}.description`;
  actionKey: `tool.${ToolId}.action`;
  icon: LucideIcon;
  groups: readonly string[];
}

const ICONS: Record<ToolId, LucideIcon> = {
  cutout: Lasso,
  "remove-bg": WandSparkles,
  upscale: ImageUpscale,
  eraser: Eraser,
  "face-mosaic": ScanFace,
  crop: Crop,
  rotate: RotateCw,
  split: Grid2x2,
  stitch: Columns3,
  mockup: Smartphone,
  compress: Shrink,
  "gif-editor": Film,
  convert: ArrowRightLeft,
  vectorize: PenTool,
  watermark: Stamp,
  rename: TextCursorInput,
  exif: ShieldCheck,
  ecommerce: ShoppingBag,
  outline: Sticker,
  pipeline: Workflow,
};

export const TOOLS: readonly ToolDefinition[] = TOOL_IDS.map((id) => ({
  id,
  labelKey: `tool.${id}.label`,
  descriptionKey: `tool.${id}.description`,
  actionKey: `tool.${id}.action`,
  icon: ICONS[id],
  groups: [],
}));

const BY_ID = new Map<string, ToolDefinition>(TOOLS.map((tool) => [tool.id, tool]));
export const toolById = (id: string): ToolDefinition | undefined => BY_ID.get(id);
export const isToolId = (value: unknown): value is ToolId => typeof value === "string" && BY_ID.has(value);

export interface HomeGroup {
  id: "ai" | "layout" | "format" | "utilities";
  titleKey: `home.group.${HomeGroup["id"]}`;
  tools: readonly ToolId[];
}

export const HOME_GROUPS: readonly HomeGroup[] = [
  { id: "ai", titleKey: "home.group.ai", tools: ["remove-bg", "cutout", "upscale", "eraser", "ecommerce", "outline"] },
  { id: "layout", titleKey: "home.group.layout", tools: ["crop", "rotate", "stitch", "split", "mockup"] },
  { id: "format", titleKey: "home.group.format", tools: ["compress", "convert", "vectorize", "gif-editor"] },
  { id: "utilities", titleKey: "home.group.utilities", tools: ["watermark", "face-mosaic", "exif", "rename", "pipeline"] },
];

export const DEFAULT_PINNED_TOOLS: readonly ToolId[] = [
  "compress",
  "convert",
  "crop",
  "upscale",
  "remove-bg",
  "eraser",
  "cutout",
  "pipeline",
];

// The groups as the home screen shows them: each tool once, in the first group naming it, and
// the tools no group names appended to the last group.
export function homeSections(
  groups: readonly HomeGroup[] = HOME_GROUPS,
  tools: readonly ToolDefinition[] = TOOLS,
): { group: HomeGroup; tools: ToolDefinition[] }[] {
  const shown = new Set<string>();
  const sections = groups.map((group) => ({
    group,
    tools: group.tools.flatMap((id) => {
      const tool = tools.find((t) => t.id === id);
      if (!tool || shown.has(id)) return [];
      shown.add(id);
      return [tool];
    }),
  }));
  const rest = tools.filter((tool) => !shown.has(tool.id));
  if (sections.length > 0) sections[sections.length - 1].tools.push(...rest);
  return sections;
}
