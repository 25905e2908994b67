// The stage's toolbar: Select and Box, undo and redo, delete, zoom, hold-to-compare and reset.
import { Eye, MousePointer2, Redo2, RotateCcw, SquareDashed, Trash2, Undo2, ZoomIn, ZoomOut } from "lucide-react";
import type { TranslateFn } from "../../i18n/I18nProvider";
import type { StageState } from "./FaceMosaicWorkspace";
import { zoomStep } from "./geometry";
import { NO_EDITS, deleted, hasEdits, type MosaicItem, type Region } from "./state";
import { formatPercent } from "../../lib/format";

export function StageToolbar({
  state: s,
  item,
  selected,
  t,
}: {
  state: StageState;
  item: MosaicItem;
  selected: Region | null;
  t: TranslateFn;
}) {
  const running = s.model.running;
  const zoomBy = (factor: number) => s.setView({ ...s.view, zoom: zoomStep(s.view.zoom, factor) });
  return (
    <div className="mosaic-toolbar" role="toolbar">
      <button
        type="button"
        className="icon-button"
        aria-pressed={s.tool === "select"}
        title={`${t("faceMosaic.tool.select")} (V)`}
        onClick={() => s.setTool("select")}
        data-action="tool-select"
      >
        <MousePointer2 size={14} />
      </button>
      <button
        type="button"
        className="icon-button"
        aria-pressed={s.tool === "box"}
        title={`${t("faceMosaic.tool.box")} (R)`}
        onClick={() => s.setTool("box")}
        data-action="tool-box"
      >
        <SquareDashed size={14} />
      </button>
      <button
        type="button"
        className="icon-button"
        title={t("faceMosaic.undo")}
        disabled={running || item.undoStack.length === 0}
        onClick={() => s.step(item, "undo")}
        data-action="undo"
      >
        <Undo2 size={14} />
      </button>
      <button
        type="button"
        className="icon-button"
        title={t("faceMosaic.redo")}
        disabled={running || item.redoStack.length === 0}
        onClick={() => s.step(item, "redo")}
        data-action="redo"
      >
        <Redo2 size={14} />
      </button>
      {selected && (
        <button
          type="button"
          className="icon-button"
          title={t("faceMosaic.deleteRegion")}
          disabled={running}
          onClick={() => {
            s.change(item, (edits) => deleted(edits, selected));
            s.setSelectedRegion(null);
          }}
          data-action="delete-region"
        >
          <Trash2 size={14} />
        </button>
      )}
      <span className="mosaic-toolbar-gap" />
      <button
        type="button"
        className="icon-button"
        aria-label={t("toolbar.zoomOut")}
        title={t("toolbar.zoomOut")}
        onClick={() => zoomBy(0.8)}
        data-action="zoom-out"
      >
        <ZoomOut size={14} />
      </button>
      <button
        type="button"
        className="button is-small is-mono"
        title={t("faceMosaic.zoomReset")}
        onClick={() => s.setView({ zoom: 1, pan: { x: 0, y: 0 } })}
        data-testid="zoom-level"
      >
        {formatPercent(s.fit * s.view.zoom * 100)}
      </button>
      <button
        type="button"
        className="icon-button"
        aria-label={t("toolbar.zoomIn")}
        title={t("toolbar.zoomIn")}
        onClick={() => zoomBy(1.25)}
        data-action="zoom-in"
      >
        <ZoomIn size={14} />
      </button>
      <button
        type="button"
        className="button is-small"
        onPointerDown={() => s.setComparing(true)}
        onPointerUp={() => s.setComparing(false)}
        onPointerLeave={() => s.setComparing(false)}
        data-action="compare"
      >
        <Eye size={14} /> {t("faceMosaic.compare")}
      </button>
      {hasEdits(item.edits) && (
        <button
          type="button"
          className="button is-small"
          disabled={running}
          onClick={() => s.change(item, () => NO_EDITS)}
          data-action="reset-edits"
        >
          <RotateCcw size={14} /> {t("faceMosaic.resetAuto")}
        </button>
      )}
    </div>
  );
}
