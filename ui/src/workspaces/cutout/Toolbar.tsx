// The cutout's toolbar (history, tools, zoom, copy and export) and the floating brush bar.
import clsx from "clsx";
import { Brush, Copy, Eraser, Hand, Minus, MousePointer2, Plus, Redo2, Undo2 } from "lucide-react";
import { Tip } from "../../components/Tip";
import { desktop } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { DownloadModelButton } from "../../models/ToolModelRow";
import { keyNames, shortcutLabel } from "../../shell/platform";
import { usePlatform } from "../../shell/usePlatform";
import type { StageHandle } from "../shared/stage/EditingStage";
import * as S from "./state";
import type { CutoutModel } from "./useCutout";
import { formatPercent } from "../../lib/format";

export interface ToolbarProps {
  model: CutoutModel;
  t: TranslateFn;
  ready: boolean;
  download: () => void;
  stage: React.RefObject<StageHandle>;
  percent: number;
}

export function Toolbar({ model, t, ready, download, stage, percent }: ToolbarProps) {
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
      {iconButton(
        `${t("cutout.undo")} (${shortcutLabel("Z", platform, { names: keyNames(t) })})`,
        "undo",
        model.undo,
        Undo2,
        encoding || !history.past.length,
      )}
      {iconButton(
        `${t("cutout.redo")} (${shortcutLabel("Z", platform, { shift: true, names: keyNames(t) })})`,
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
          {formatPercent(percent)}
        </button>
      </Tip>
      {iconButton(t("eraser.zoomIn"), "zoom-in", () => stage.current?.zoomBy(1.25), Plus)}
      <span className="eraser-toolbar-fill" />
      {ready || !desktop ? (
        <>
          <Tip label={`${t("cutout.copyHint")} (${shortcutLabel("C", platform, { names: keyNames(t) })})`}>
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
          <Tip label={`${t("cutout.exportAction")} (${shortcutLabel("↵", platform, { names: keyNames(t) })})`}>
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
        <DownloadModelButton label={t("models.downloadModel")} onClick={download} />
      )}
    </div>
  );
}

export function BrushBar({ model, t }: { model: CutoutModel; t: TranslateFn }) {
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
        <span className="is-mono">{formatPercent(model.hardness * 100)}</span>
      </label>
    </div>
  );
}
