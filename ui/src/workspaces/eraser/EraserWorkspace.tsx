// The AI Eraser: one image, painted over where something should go; the back end fills the
// painted areas with the inpainting model, one undoable edit per erase, shown on the editing
// stage with a compare-with-original control, exported next to the source or copied.
import clsx from "clsx";
import { Copy, Eraser, Hand, ImagePlus, Minus, Plus, Redo2, RotateCcw, SplitSquareHorizontal, Undo2, X } from "lucide-react";
import { useRef, useState } from "react";
import { Spinner } from "../../components/Spinner";
import { Tip } from "../../components/Tip";
import { desktop } from "../../commands";
import { useI18n, type TranslateFn } from "../../i18n/I18nProvider";
import { formatDimensions, formatPercent } from "../../lib/format";
import { DownloadModelButton } from "../../models/ToolModelRow";
import { useToolModel } from "../../models/useToolModel";
import { keyNames, shortcutLabel } from "../../shell/platform";
import { usePlatform } from "../../shell/usePlatform";
import type { WorkspaceProps } from "../contract";
import { DropOverlay } from "../shared/DropOverlay";
import { useImageDrops, usePageDrops } from "../shared/hooks";
import { IntakePanel } from "../shared/IntakePanel";
import { EditingStage, useShownPreview, type StageHandle, type StageReport } from "../shared/stage/EditingStage";
import { MaskCanvas } from "./MaskCanvas";
import { anyErase, largestRadius, MIN_RADIUS, TOOL_ID } from "./state";
import { useEraserKeys } from "./useEraserKeys";
import { useEraser, type EraserModel } from "./useEraser";

function Header({ model, t, ready, download }: { model: EraserModel; t: TranslateFn; ready: boolean; download: () => void }) {
  const { doc, edits, loading, erasing } = model;
  const status = loading ? t("eraser.status.loading") : erasing ? t("eraser.status.erasing") : null;
  return (
    <header className="view-header">
      <Eraser size={16} className="view-header-icon" />
      <h1 className="view-header-title">{t("tool.eraser.label")}</h1>
      {doc ? (
        <>
          <Tip label={doc.path || doc.name}>
            <span className="view-header-meta eraser-name" data-testid="doc-name">
              {doc.name}
            </span>
          </Tip>
          <span className="view-header-meta is-mono">{formatDimensions(doc.width, doc.height)}</span>
          <span className="view-header-meta eraser-status" data-testid="eraser-status">
            {status ? (
              <>
                <Spinner /> {status}
              </>
            ) : edits.editCount > 0 ? (
              t("eraser.status.edited", { count: edits.editCount })
            ) : doc.sessionId ? (
              t("eraser.status.ready")
            ) : null}
          </span>
          <div className="view-header-actions">
            <button
              type="button"
              className="button is-small"
              disabled={(edits.editCount === 0 && model.pending.length === 0) || loading || erasing || model.exporting || model.copying}
              onClick={model.reset}
              data-action="reset"
            >
              <RotateCcw size={14} />
              {t("eraser.reset")}
            </button>
            <button
              type="button"
              className="button is-small"
              disabled={loading || erasing}
              onClick={() => void model.open()}
              data-action="replace"
            >
              <ImagePlus size={14} />
              {t("crop.manual.changeImage")}
            </button>
            <Tip label={t("crop.manual.closeImage")}>
              <button
                type="button"
                className="icon-button"
                aria-label={t("crop.manual.closeImage")}
                disabled={loading || erasing}
                onClick={model.close}
                data-action="clear"
              >
                <X size={15} />
              </button>
            </Tip>
          </div>
        </>
      ) : (
        <>
          {loading && <Spinner className="view-header-spinner" />}
          {desktop && !ready && (
            <div className="view-header-actions">
              <DownloadModelButton label={t("models.downloadModel")} onClick={download} />
            </div>
          )}
        </>
      )}
    </header>
  );
}

interface ToolbarProps {
  model: EraserModel;
  t: TranslateFn;
  ready: boolean;
  download: () => void;
  stage: React.RefObject<StageHandle>;
  percent: number;
  setComparing: (on: boolean) => void;
}

function Toolbar({ model, t, ready, download, stage, percent, setComparing }: ToolbarProps) {
  const platform = usePlatform();
  const { edits, pending, loading, erasing, exporting, copying, tool } = model;
  const busy = loading || erasing;
  const canExport = desktop && model.doc?.sessionId && !busy && !exporting && !copying;
  const toolButton = (id: typeof tool, label: string, hint: string, Icon: typeof Eraser, disabled = false) => (
    <Tip label={hint}>
      <button
        type="button"
        className={clsx("button is-small", tool === id && "is-selected")}
        aria-pressed={tool === id}
        disabled={disabled}
        onClick={() => model.setTool(id)}
        data-tool-mode={id}
      >
        <Icon size={14} />
        {label}
      </button>
    </Tip>
  );
  return (
    <div className="eraser-toolbar" role="toolbar">
      <Tip label={`${t("eraser.undo")} (${shortcutLabel("Z", platform, { names: keyNames(t) })})`}>
        <button
          type="button"
          className="icon-button"
          aria-label={t("eraser.undo")}
          disabled={busy || (pending.length === 0 && !edits.canUndo)}
          onClick={model.undo}
          data-action="undo"
        >
          <Undo2 size={15} />
        </button>
      </Tip>
      <Tip label={`${t("eraser.redo")} (${shortcutLabel("Z", platform, { shift: true, names: keyNames(t) })})`}>
        <button
          type="button"
          className="icon-button"
          aria-label={t("eraser.redo")}
          disabled={busy || !edits.canRedo}
          onClick={model.redo}
          data-action="redo"
        >
          <Redo2 size={15} />
        </button>
      </Tip>
      <span className="eraser-toolbar-gap" />
      {toolButton("brush", t("eraser.tool.brush"), `${t("eraser.tool.brushHint")} (B)`, Eraser)}
      {toolButton("unmark", t("eraser.tool.unmark"), `${t("eraser.tool.unmarkHint")} (E)`, Minus, model.autoApply && pending.length === 0)}
      {toolButton("pan", t("eraser.tool.pan"), `${t("eraser.tool.pan")} (H)`, Hand)}
      <span className="eraser-toolbar-gap" />
      <Tip label={t("eraser.zoomOut")}>
        <button
          type="button"
          className="icon-button"
          aria-label={t("eraser.zoomOut")}
          onClick={() => stage.current?.zoomBy(0.8)}
          data-action="zoom-out"
        >
          <Minus size={15} />
        </button>
      </Tip>
      <Tip label={t("eraser.zoomReset")}>
        <button
          type="button"
          className="button is-small is-mono"
          onClick={() => stage.current?.reset()}
          data-action="zoom-reset"
          data-testid="zoom-readout"
        >
          {formatPercent(percent)}
        </button>
      </Tip>
      <Tip label={t("eraser.zoomIn")}>
        <button
          type="button"
          className="icon-button"
          aria-label={t("eraser.zoomIn")}
          onClick={() => stage.current?.zoomBy(1.25)}
          data-action="zoom-in"
        >
          <Plus size={15} />
        </button>
      </Tip>
      <Tip label={t("eraser.compareHint")}>
        <button
          type="button"
          className="button is-small"
          disabled={edits.editCount === 0}
          onPointerDown={() => setComparing(true)}
          onPointerUp={() => setComparing(false)}
          onPointerLeave={() => setComparing(false)}
          data-action="compare"
        >
          <SplitSquareHorizontal size={14} />
          {t("eraser.compare")}
        </button>
      </Tip>
      <span className="eraser-toolbar-fill" />
      {ready || !desktop ? (
        <>
          <Tip label={t("eraser.copyHint")}>
            <button type="button" className="button is-small" disabled={!canExport} onClick={() => void model.copy()} data-action="copy">
              <Copy size={14} />
              {t("eraser.copy")}
            </button>
          </Tip>
          <Tip label={t("eraser.exportAction")}>
            <button
              type="button"
              className="button is-small is-primary"
              disabled={!canExport}
              onClick={() => void model.exportImage()}
              data-action="export"
            >
              {exporting ? t("eraser.exporting") : t("eraser.exportShort")}
            </button>
          </Tip>
        </>
      ) : (
        <DownloadModelButton label={t("models.downloadModel")} onClick={download} />
      )}
    </div>
  );
}

function BrushBar({ model, t, ready }: { model: EraserModel; t: TranslateFn; ready: boolean }) {
  const largest = largestRadius(model.doc?.width ?? 0, model.doc?.height ?? 0);
  return (
    <div className="eraser-brushbar" data-testid="brush-bar" onPointerDown={(event) => event.stopPropagation()}>
      <label className="eraser-brush-size">
        <span>{t("eraser.brush.size")}</span>
        <input
          type="range"
          min={MIN_RADIUS}
          max={largest}
          step={1}
          value={model.radius}
          onChange={(event) => model.setRadius(Number(event.target.value))}
          data-testid="brush-size"
        />
        <span className="is-mono">{model.radius * 2} px</span>
      </label>
      <Tip label={t("eraser.autoApplyHint")}>
        <label className="eraser-auto">
          <input
            type="checkbox"
            role="switch"
            checked={model.autoApply}
            onChange={(event) => model.setAutoApply(event.target.checked)}
            data-testid="auto-apply"
          />
          {t("eraser.autoApply")}
        </label>
      </Tip>
      {!model.autoApply && model.pending.length > 0 && (
        <>
          <button type="button" className="button is-small" onClick={model.clearMask} data-action="clear-mask">
            {t("eraser.clearMask")}
          </button>
          <Tip label={t("eraser.applyHint")}>
            <button
              type="button"
              className="button is-small is-primary"
              disabled={!anyErase(model.pending) || model.erasing || !ready || !desktop}
              onClick={() => void model.apply()}
              data-action="apply"
            >
              {t("eraser.apply")}
            </button>
          </Tip>
        </>
      )}
    </div>
  );
}

export default function EraserWorkspace({ active, onRequestModelDownload }: WorkspaceProps) {
  const { t } = useI18n();
  const models = useToolModel(TOOL_ID, { active, onRequestDownload: onRequestModelDownload });
  const model = useEraser(t, models);
  const { doc, edits, loading, erasing } = model;
  const stage = useRef<StageHandle>(null);
  const [report, setReport] = useState<StageReport>({ fit: 1, displayScale: 1, percent: 100, rect: null });
  const [comparing, setComparingState] = useState(false);
  const setComparing = (on: boolean) => setComparingState(on && edits.editCount > 0);
  const preview = useShownPreview(edits.previewSrc);
  const busy = loading || erasing;
  const dragging = useImageDrops(active, busy, (paths) => paths[0] && void model.openPath(paths[0]));
  const page = usePageDrops(busy, (files) => files[0] && void model.openBrowserFile(files[0]));
  useEraserKeys(active, model, stage, setComparing);

  const painting = model.tool !== "pan";
  const strokes = model.live ? [...model.pending, model.live] : model.pending;
  return (
    <section className="workspace workspace-eraser" data-tool="eraser" hidden={!active} {...page.handlers}>
      <Header model={model} t={t} ready={models.ready} download={models.download} />
      {doc ? (
        <div className="eraser-main">
          <Toolbar
            model={model}
            t={t}
            ready={models.ready}
            download={models.download}
            stage={stage}
            percent={report.percent}
            setComparing={setComparing}
          />
          <EditingStage
            ref={stage}
            active={active}
            image={doc}
            src={comparing ? doc.src : (preview ?? doc.src)}
            resetKey={doc.sessionId ?? doc.src}
            panTool={model.tool === "pan"}
            paintable={painting && !busy && !comparing}
            cursor={
              painting && !busy && !comparing
                ? { radius: model.radius, className: model.tool === "unmark" ? "is-unmark" : "is-erase" }
                : null
            }
            strokes={model.strokes}
            onReport={setReport}
            overlay={<MaskCanvas image={doc} strokes={strokes} erasing={erasing} hidden={comparing} />}
          >
            {comparing && <span className="eraser-badge">{t("eraser.badge.original")}</span>}
            {busy && (
              <div className="eraser-busy">
                <Spinner /> {loading ? t("eraser.status.loading") : t("eraser.status.erasing")}
              </div>
            )}
            <BrushBar model={model} t={t} ready={models.ready} />
          </EditingStage>
        </div>
      ) : (
        <IntakePanel
          icon={Eraser}
          title={t("eraser.empty.title")}
          hint={t("eraser.empty.description")}
          filesLabel={t("eraser.empty.pick")}
          formats={t("eraser.empty.formats")}
          desktopHint={t("eraser.error.desktop")}
          busy={loading}
          onFiles={() => void model.open()}
        />
      )}
      <DropOverlay visible={dragging || page.dragging} title={t("drop.release")} formats={t("eraser.empty.formats")} />
    </section>
  );
}
