// The workspace module of each tool, fetched the first time the tool is opened.
import { lazy, type ComponentType, type LazyExoticComponent } from "react";
import { TOOL_IDS, type ToolId } from "../shell/tools";
import type { WorkspaceProps } from "./contract";

type Loader = () => Promise<{ default: ComponentType<WorkspaceProps> }>;

// A tool without a workspace of its own yet shows the placeholder.
const placeholder =
  (toolId: ToolId): Loader =>
  () =>
    import("./PlaceholderWorkspace").then(({ default: Placeholder }) => ({
      default: (props: WorkspaceProps) => <Placeholder toolId={toolId} {...props} />,
    }));

const LOADERS: Partial<Record<ToolId, Loader>> = {
  compress: () => import("./compress/CompressWorkspace"),
  rename: () => import("./rename/RenameWorkspace"),
  convert: () => import("./convert/ConvertWorkspace"),
  rotate: () => import("./rotate/RotateWorkspace"),
  watermark: () => import("./watermark/WatermarkWorkspace"),
  exif: () => import("./exif/ExifWorkspace"),
  crop: () => import("./crop/CropResizeWorkspace"),
  mockup: () => import("./mockup/MockupWorkspace"),
  "gif-editor": () => import("./gif/GifEditorWorkspace"),
  vectorize: () => import("./vectorize/VectorizeWorkspace"),
  "remove-bg": () => import("./removebg/RemoveBgWorkspace"),
  upscale: () => import("./upscale/UpscaleWorkspace"),
  ecommerce: () => import("./whitebg/WhiteBgWorkspace"),
  outline: () => import("./outline/OutlineWorkspace"),
  split: () => import("./split/SplitWorkspace"),
  stitch: () => import("./stitch/StitchWorkspace"),
  eraser: () => import("./eraser/EraserWorkspace"),
  pipeline: () => import("./pipeline/PipelineWorkspace"),
  cutout: () => import("./cutout/CutoutWorkspace"),
  "face-mosaic": () => import("./facemosaic/FaceMosaicWorkspace"),
};

// The tools with a workspace of their own: one whose back end lands first stays "not available"
// in the window until its screen does.
export const BUILT_WORKSPACES: ReadonlySet<ToolId> = new Set(Object.keys(LOADERS) as ToolId[]);

export const WORKSPACES = Object.fromEntries(TOOL_IDS.map((id) => [id, lazy(LOADERS[id] ?? placeholder(id))])) as Record<
  ToolId,
  LazyExoticComponent<ComponentType<WorkspaceProps>>
>;

// The tools whose workspace asks for its models itself.
export const MODEL_TOOLS: readonly ToolId[] = ["cutout", "remove-bg", "upscale", "eraser", "ecommerce", "outline", "pipeline", "crop"];
