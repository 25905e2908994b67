// The Freeform Cutout: one image encoded once; Smart clicks and a box select the subject, Keep and
// Eraser brushes correct it; the left pane shows the selection tinted over the original, the
// right the cut-out result on a chosen backdrop; export next to the source or copy.
import clsx from "clsx";
import { Brush, Copy, Eraser, Hand, ImagePlus, Minus, MousePointer2, Plus, Redo2, Scissors, Undo2, X } from "lucide-react";
import { useRef, useState } from "react";
import { Spinner } from "../../components/Spinner";
import { Tip } from "../../components/Tip";
import { desktop } from "../../commands";
import { useI18n, type TranslateFn } from "../../i18n/I18nProvider";
import { clamp, formatDimensions } from "../../lib/format";
import { DownloadModelButton } from "../../models/ToolModelRow";
import { useToolModel } from "../../models/useToolModel";
import { shortcutLabel } from "../../shell/platform";
import { usePlatform } from "../../shell/usePlatform";
import type { WorkspaceProps } from "../contract";
import { DropOverlay } from "../shared/DropOverlay";
import { useImageDrops, usePageDrops } from "../shared/hooks";
import { IntakePanel } from "../shared/IntakePanel";
import { EditingStage, type StageHandle, type StageReport, type StrokeHandlers } from "../shared/stage/EditingStage";
import type { Point } from "../shared/stage/geometry";
import { MaskOverlay } from "./MaskOverlay";
import * as S from "./state";
import { useCutout, type CutoutModel } from "./useCutout";
import { useCutoutKeys } from "./useCutoutKeys";

function Header({ model, t, ready, download }: { model: CutoutModel; t: TranslateFn; ready: boolean; download: () => void }) {
  const { doc, encoding, refining } = model;
  const status = encoding ? t("cutout.status.encoding") : refining ? t("cutout.status.refining") : null;
  return (
    <header className="view-header">
      <Scissors size={16} className="view-header-icon" />
      <h1 className="view-header-title">{t("tool.cutout.label")}</h1>
      {doc ? (
        <>
          <Tip label={doc.path || doc.name}>
            <span className="view-header-meta eraser-name">{doc.name}</span>
          </Tip>
          <span className="view-header-meta is-mono">{formatDimensions(doc.width, doc.height)}</span>
          <span className="view-header-meta eraser-status" data-testid="cutout-status">
            {status ? (
              <>
                <Spinner /> {status}
              </>
            ) : doc.sessionId ? (
              t("cutout.status.ready")
            ) : null}
          </span>
          <div className="view-header-actions">
            <button
              type="button"
              className="button is-small"
              disabled={!S.hasContent(model.present) || encoding}
              onClick={model.clearAll}
              data-action="clear-selection"
            >
              {t("cutout.clearAll")}
            </button>
            <button type="button" className="button is-small" disabled={encoding} onClick={() => void model.open()} data-action="replace">
              <ImagePlus size={14} />
              {t("crop.manual.changeImage")}
            </button>
            <Tip label={t("crop.manual.closeImage")}>
              <button
                type="button"
                className="icon-button"
                aria-label={t("crop.manual.closeImage")}
                disabled={encoding}
                onClick={model.close}
                data-action="clear"
              >
                <X size={15} />
              </button>
            </Tip>
          </div>
        </>
      ) : (
        desktop &&
        !ready && (
          <div className="view-header-actions">
            <DownloadModelButton label={t("upscale.panel.downloadModel")} onClick={download} />
          </div>
        )
      )}
    </header>
  );
}

interface ToolbarProps {
  model: CutoutModel;
  t: TranslateFn;
  ready: boolean;
  download: () => void;
  stage: React.RefObject<StageHandle>;
  percent: number;
}

function Toolbar({ model, t, ready, download, stage, percent }: ToolbarProps) {
  const platform = usePlatform();
  const { history, tool, encoding } = model;
  const toolButton = (id: S.CutoutTool, label: string, hint: string, Icon: typeof Eraser) => (
    <Tip label={hint}>
      <button
        type="button"
        className={clsx("button is-small", tool === id && "is-selected")}
        aria-pressed={tool === id}
        onClick={() => model.setTool(id)}
        data-tool-mode={id}
      >
        <Icon size={14} />
        {label}
      </button>
    </Tip>
  );
  const iconButton = (label: string, action: string, onClick: () => void, Icon: typeof Eraser, disabled = false) => (
    <Tip label={label}>
      <button type="button" className="icon-button" aria-label={label} disabled={disabled} onClick={onClick} data-action={action}>
        <Icon size={15} />
      </button>
    </Tip>
  );
  return (
    <div className="eraser-toolbar" role="toolbar">
      {iconButton(`${t("cutout.undo")} (${shortcutLabel("Z", platform)})`, "undo", model.undo, Undo2, encoding || !history.past.length)}
      {iconButton(
        `${t("cutout.redo")} (${shortcutLabel("Z", platform, { shift: true })})`,
        "redo",
        model.redo,
        Redo2,
        encoding || !history.future.length,
      )}
      <span className="eraser-toolbar-gap" />
      {toolButton("ai", t("cutout.tool.ai"), `${t("cutout.aiGestureHint")} (V)`, MousePointer2)}
      {toolButton("keep", t("cutout.tool.keep"), `${t("cutout.brush.shortcutHint")} (B)`, Brush)}
      {toolButton("erase", t("cutout.tool.erase"), `${t("cutout.brush.shortcutHint")} (E)`, Eraser)}
      {toolButton("pan", t("cutout.tool.pan"), `${t("cutout.tool.pan")} (H)`, Hand)}
      <span className="eraser-toolbar-gap" />
      {iconButton(t("eraser.zoomOut"), "zoom-out", () => stage.current?.zoomBy(0.8), Minus)}
      <Tip label={t("cutout.zoomReset")}>
        <button type="button" className="button is-small is-mono" onClick={() => stage.current?.reset()} data-action="zoom-reset">
          {percent}%
        </button>
      </Tip>
      {iconButton(t("eraser.zoomIn"), "zoom-in", () => stage.current?.zoomBy(1.25), Plus)}
      <span className="eraser-toolbar-fill" />
      {ready || !desktop ? (
        <>
          <Tip label={`${t("cutout.copyHint")} (${shortcutLabel("C", platform)})`}>
            <button
              type="button"
              className="button is-small"
              disabled={!model.canExport}
              onClick={() => void model.copy()}
              data-action="copy"
            >
              <Copy size={14} />
              {t("cutout.copy")}
            </button>
          </Tip>
          <Tip label={`${t("cutout.exportAction")} (${shortcutLabel("↵", platform)})`}>
            <button
              type="button"
              className="button is-small is-primary"
              disabled={!model.canExport}
              onClick={() => void model.exportImage()}
              data-action="export"
            >
              {model.exporting ? t("cutout.exporting") : t("cutout.exportShort")}
            </button>
          </Tip>
        </>
      ) : (
        <DownloadModelButton label={t("upscale.panel.downloadModel")} onClick={download} />
      )}
    </div>
  );
}

function BrushBar({ model, t }: { model: CutoutModel; t: TranslateFn }) {
  return (
    <div className="eraser-brushbar" data-testid="brush-bar" onPointerDown={(event) => event.stopPropagation()}>
      <label className="eraser-brush-size">
        <span>{t("tool.cutout.size.label")}</span>
        <input
          type="range"
          min={S.MIN_RADIUS}
          max={S.MAX_RADIUS}
          step={1}
          value={model.radius}
          onChange={(event) => model.setRadius(Number(event.target.value))}
        />
        <span className="is-mono">{model.radius * 2} px</span>
      </label>
      <label className="eraser-brush-size">
        <span>{t("tool.cutout.hardness.label")}</span>
        <input
          type="range"
          min={0}
          max={100}
          step={5}
          value={Math.round(model.hardness * 100)}
          onChange={(event) => model.setHardness(Number(event.target.value) / 100)}
        />
        <span className="is-mono">{Math.round(model.hardness * 100)}%</span>
      </label>
    </div>
  );
}

// Smart presses become points or a box; brush presses become strokes.
function useGestures(model: CutoutModel, setDragBox: (box: S.PromptBox | null) => void): StrokeHandlers {
  const press = useRef<{ origin: Point; screen: Point; secondary: boolean; dragging: boolean; last: Point } | null>(null);
  const stroke = useRef<S.Stroke | null>(null);
  const inside = (p: Point): Point => ({ x: clamp(p.x, 0, model.doc?.width ?? 0), y: clamp(p.y, 0, model.doc?.height ?? 0) });
  return {
    start: (at, info) => {
      const p = inside(at);
      if (!model.doc?.sessionId || model.encoding) return false;
      if (model.tool === "ai") {
        press.current = { origin: p, screen: info.screen, secondary: info.secondary, dragging: false, last: p };
        return true;
      }
      if (info.secondary) return false;
      const mode = model.tool === "erase" ? "erase" : "keep";
      stroke.current = { mode, radius: model.radius, hardness: model.hardness, points: [[p.x, p.y]] };
      return true;
    },
    move: (at, screen) => {
      const p = inside(at);
      const g = press.current;
      if (g) {
        g.last = p;
        if (!g.secondary && Math.hypot(screen.x - g.screen.x, screen.y - g.screen.y) >= S.BOX_DRAG_PX) g.dragging = true;
        if (g.dragging)
          setDragBox({
            x1: Math.min(g.origin.x, p.x),
            y1: Math.min(g.origin.y, p.y),
            x2: Math.max(g.origin.x, p.x),
            y2: Math.max(g.origin.y, p.y),
          });
        return;
      }
      if (stroke.current) S.extend(stroke.current, p);
    },
    end: () => {
      const g = press.current;
      press.current = null;
      setDragBox(null);
      if (g) {
        const present = model.present;
        if (g.dragging) {
          const box = S.boxFrom(g.origin, g.last);
          if (box) model.edit(S.withBox(present, box));
        } else model.edit(S.withPoint(present, { x: g.origin.x, y: g.origin.y, label: g.secondary ? 0 : 1 }));
        return;
      }
      const s = stroke.current;
      stroke.current = null;
      if (s) model.edit(S.withStroke(model.present, s));
    },
  };
}

export default function CutoutWorkspace({ active, onRequestModelDownload }: WorkspaceProps) {
  const { t } = useI18n();
  const models = useToolModel(S.TOOL_ID, { active, onRequestDownload: onRequestModelDownload });
  const [report, setReport] = useState<StageReport | null>(null);
  const model = useCutout(t, models, report);
  const { doc, encoding } = model;
  const stage = useRef<StageHandle>(null);
  const [dragBox, setDragBox] = useState<S.PromptBox | null>(null);
  const gestures = useGestures(model, setDragBox);
  const dragging = useImageDrops(active, encoding, (paths) => paths[0] && void model.openPath(paths[0]));
  const page = usePageDrops(encoding, (files) => files[0] && void model.openBrowserFile(files[0]));
  useCutoutKeys(active, model, stage);
  const smart = model.tool === "ai";
  const brushing = model.tool === "keep" || model.tool === "erase";
  const mask = model.refined && !model.stale ? model.refined : model.fastMask;
  const backdrop = S.BACKDROPS[model.backdrop];
  return (
    <section
      className="workspace workspace-eraser workspace-cutout"
      data-tool="cutout"
      hidden={!active}
      data-hover-requests={model.hoverSent.count}
      data-hover-at={model.hoverSent.at}
      {...page.handlers}
    >
      <Header model={model} t={t} ready={models.ready} download={models.download} />
      {doc ? (
        <div className="eraser-main">
          <Toolbar model={model} t={t} ready={models.ready} download={models.download} stage={stage} percent={report?.percent ?? 100} />
          <div className="cutout-panes">
            <EditingStage
              ref={stage}
              active={active}
              image={doc}
              src={doc.src}
              resetKey={doc.sessionId ?? doc.src}
              panTool={model.tool === "pan"}
              paintable={!encoding && model.tool !== "pan"}
              cursor={brushing ? { radius: model.radius, className: model.tool === "erase" ? "is-erase" : "is-keep" } : null}
              strokes={gestures}
              onReport={setReport}
              onHover={model.hover}
              secondaryButton
              className="cutout-pane"
              overlay={
                <MaskOverlay
                  image={doc}
                  mask={model.hasSelection ? mask : null}
                  hover={model.hoverMask}
                  smart={smart}
                  points={model.present.region.points}
                  box={model.present.region.bbox}
                  dragBox={dragBox}
                  onRemovePoint={(i) => model.edit(S.withoutPoint(model.present, i))}
                  t={t}
                />
              }
            >
              <span className="eraser-badge">{t("cutout.pane.original")}</span>
              {encoding && (
                <div className="eraser-busy">
                  <Spinner /> {t("cutout.status.encoding")}
                </div>
              )}
              {brushing && <BrushBar model={model} t={t} />}
            </EditingStage>
            <div
              className={clsx("cutout-result", !backdrop && "is-checker")}
              style={backdrop ? { background: backdrop } : undefined}
              data-testid="cutout-result"
            >
              <span className="eraser-badge">
                {t("cutout.pane.result")} {model.refining && <Spinner />}
              </span>
              {model.hasSelection && mask ? (
                model.refined && !model.stale ? (
                  <img src={model.refined} alt="" className="cutout-result-image" data-testid="cutout-refined" />
                ) : (
                  <img
                    src={doc.src}
                    alt=""
                    className="cutout-result-image"
                    style={{
                      WebkitMaskImage: `url(${mask})`,
                      WebkitMaskSize: "100% 100%",
                      maskImage: `url(${mask})`,
                      maskSize: "100% 100%",
                    }}
                  />
                )
              ) : (
                !encoding && <p className="cutout-result-hint">{t("cutout.result.emptyHint")}</p>
              )}
              <div className="cutout-backdrops">
                {(Object.keys(S.BACKDROPS) as S.Backdrop[]).map((b) => (
                  <Tip key={b} label={t(`cutout.backdrop.${b}`)}>
                    <button
                      type="button"
                      className={clsx("cutout-swatch", `is-${b}`, model.backdrop === b && "is-selected")}
                      aria-label={t(`cutout.backdrop.${b}`)}
                      onClick={() => model.setBackdrop(b)}
                    />
                  </Tip>
                ))}
              </div>
            </div>
          </div>
        </div>
      ) : (
        <IntakePanel
          icon={Scissors}
          title={t("cutout.empty.title")}
          hint={t("cutout.empty.description")}
          filesLabel={t("cutout.empty.pick")}
          formats={t("cutout.empty.formats")}
          desktopHint={t("cutout.error.desktop")}
          busy={encoding}
          onFiles={() => void model.open()}
        />
      )}
      <DropOverlay visible={dragging || page.dragging} title={t("drop.release")} formats={t("cutout.empty.formats")} />
    </section>
  );
}
