// The vertical toolbar: one button per tool, a dot where its setting differs from the default.
import { Crop, FlipHorizontal, Gauge, Layers, Maximize2, RotateCw, Scissors, SplitSquareHorizontal, Film } from "lucide-react";
import type { LucideIcon } from "lucide-react";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { isWholeCrop } from "./model";
import { effectiveOrder } from "./model";
import type { GifEditor, ToolId } from "./useGifEditor";

const TOOLS: { id: ToolId; icon: LucideIcon; shortcut?: string }[] = [
  { id: "crop", icon: Crop, shortcut: "C" },
  { id: "trim", icon: Scissors, shortcut: "T" },
  { id: "rotate", icon: RotateCw, shortcut: "R" },
  { id: "flip", icon: FlipHorizontal, shortcut: "H / V" },
  { id: "resize", icon: Maximize2 },
  { id: "speed", icon: Gauge },
  { id: "frames", icon: Film },
  { id: "merge", icon: Layers },
  { id: "split", icon: SplitSquareHorizontal },
];

export function changedTools(editor: GifEditor): Set<ToolId> {
  const { params: p, doc, clips } = editor;
  const out = new Set<ToolId>();
  if (!doc) return out;
  if (!isWholeCrop(p.crop, doc.width, doc.height)) out.add("crop");
  if (p.trimStart !== 0 || p.trimEnd !== doc.frameCount - 1) out.add("trim");
  if (p.rotateDeg !== 0) out.add("rotate");
  if (p.flipH || p.flipV) out.add("flip");
  if (p.resize.mode !== "none") out.add("resize");
  if (Math.abs(p.speed - 1) > 0.0001 || effectiveOrder(p) !== "forward") out.add("speed");
  if (p.frameSkip !== 1 || p.maxFps !== null || p.loopMode.kind !== "keep") out.add("frames");
  if (clips.length > 1) out.add("merge");
  return out;
}

export function Toolbar({ editor, t }: { editor: GifEditor; t: TranslateFn }) {
  const changed = changedTools(editor);
  return (
    <nav className="gif-toolbar" aria-label={t("gif.toolbar.label")} data-testid="gif-toolbar">
      {TOOLS.map(({ id, icon: Icon, shortcut }) => (
        <div key={id} className="gif-toolbar-slot">
          {id === "merge" && <hr className="gif-toolbar-separator" />}
          <button
            type="button"
            className="gif-tool"
            aria-pressed={editor.tool === id}
            disabled={editor.busy || !editor.doc}
            title={shortcut ? `${t(`gif.tool.${id}`)} (${shortcut})` : t(`gif.tool.${id}`)}
            data-tool-id={id}
            onClick={() => editor.toggleTool(id)}
          >
            <Icon size={17} />
            <span className="gif-tool-label">{t(`gif.tool.${id}`)}</span>
            {changed.has(id) && <span className="gif-tool-dot" aria-hidden="true" />}
            {id === "merge" && editor.clips.length > 1 && <span className="gif-tool-badge">{editor.clips.length}</span>}
          </button>
        </div>
      ))}
    </nav>
  );
}
