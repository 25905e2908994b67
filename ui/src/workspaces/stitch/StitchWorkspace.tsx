// The stitch tool: several images joined into one picture, laid out here (free strips and grids,
// or ratio collages on a template tree) and drawn live; the back end composes what it is sent.
import clsx from "clsx";
import { ArrowLeftRight, Columns3, FolderPlus, ImagePlus, Plus, Trash2, X } from "lucide-react";
import { useRef, useState } from "react";
import { SegmentedControl } from "../../components/SegmentedControl";
import { Spinner } from "../../components/Spinner";
import { Tip } from "../../components/Tip";
import { useI18n, type TranslateFn } from "../../i18n/I18nProvider";
import type { WorkspaceProps } from "../contract";
import { DropOverlay } from "../shared/DropOverlay";
import { isTextField, useImageDrops, usePageDrops, useShortcut, useWorkspaceKeys } from "../shared/hooks";
import { IntakePanel } from "../shared/IntakePanel";
import { isLongStrip, StitchCanvas } from "./StitchCanvas";
import { StitchPanel } from "./StitchPanel";
import { useStitch, type StitchModel } from "./state";

function Header({ model, t }: { model: StitchModel; t: TranslateFn }) {
  const busy = model.busy !== null;
  const summary = t("stitch.header.summary", {
    count: model.items.length,
    width: model.layout.canvasWidth,
    height: model.layout.canvasHeight,
  });
  return (
    <header className="view-header">
      <Columns3 size={16} className="view-header-icon" />
      <h1 className="view-header-title">{t("tool.stitch.label")}</h1>
      <SegmentedControl
        id="stitch-mode"
        size="small"
        value={model.mode}
        onChange={model.setMode}
        disabled={busy}
        ariaLabel={t("tool.stitch.label")}
        options={[
          { value: "free", label: t("stitch.mode.free") },
          { value: "ratio", label: t("stitch.mode.ratio") },
        ]}
      />
      {model.loading && <Spinner className="view-header-spinner" />}
      {model.items.length > 0 && (
        <span className="view-header-meta is-one-line" data-testid="stitch-summary">
          {summary}
        </span>
      )}
      <div className="view-header-actions">
        <button type="button" className="button is-small" disabled={busy} onClick={() => void model.pickFiles()} data-action="add-files">
          <ImagePlus size={14} />
          {t("compress.add")}
        </button>
        <button type="button" className="button is-small" disabled={busy} onClick={() => void model.addFolder()} data-action="add-folder">
          <FolderPlus size={14} />
          {t("compress.addFolder")}
        </button>
        {model.items.length > 0 && (
          <button type="button" className="button is-small" disabled={busy} onClick={model.clear} data-action="clear">
            <Trash2 size={14} />
            {t("compress.clearList")}
          </button>
        )}
      </div>
    </header>
  );
}

// The images in list order; dragging a tile moves its image to the tile whose centre is nearest
// the pointer.
function Strip({ model, t }: { model: StitchModel; t: TranslateFn }) {
  const strip = useRef<HTMLDivElement>(null);
  const drag = useRef<{ from: number; x: number; moved: boolean } | null>(null);
  const [over, setOver] = useState<number | null>(null);
  const busy = model.busy !== null;
  const nearest = (clientX: number) => {
    const tiles = [...(strip.current?.querySelectorAll<HTMLElement>("[data-strip-index]") ?? [])];
    let best = 0,
      distance = Infinity;
    tiles.forEach((tile, index) => {
      const r = tile.getBoundingClientRect();
      const d = Math.abs(r.left + r.width / 2 - clientX);
      if (d < distance) [best, distance] = [index, d];
    });
    return best;
  };
  return (
    <div ref={strip} className="stitch-strip" data-testid="stitch-strip">
      {model.items.map((item, index) => (
        <button
          key={item.id}
          type="button"
          title={item.name}
          data-strip-index={index}
          className={clsx("stitch-strip-tile", model.selected === item.id && "is-selected", over === index && "is-drop-target")}
          onPointerDown={(e) => {
            if (busy || e.button !== 0) return;
            e.currentTarget.setPointerCapture(e.pointerId);
            drag.current = { from: index, x: e.clientX, moved: false };
          }}
          onPointerMove={(e) => {
            const d = drag.current;
            if (!d) return;
            if (!d.moved && Math.abs(e.clientX - d.x) >= 5) d.moved = true;
            if (d.moved) setOver(nearest(e.clientX));
          }}
          onPointerUp={(e) => {
            const d = drag.current;
            drag.current = null;
            setOver(null);
            if (!d?.moved) return model.setSelected(item.id);
            const to = nearest(e.clientX);
            if (to !== d.from) model.move(d.from, to);
          }}
          onPointerCancel={() => {
            drag.current = null;
            setOver(null);
          }}
        >
          {item.src ? <img src={item.src} alt="" draggable={false} /> : <span className="stitch-strip-blank" />}
          <span className="stitch-strip-index">{index + 1}</span>
        </button>
      ))}
      {model.unreadable.map((file) => (
        <Tip
          key={file.path}
          label={
            <>
              <div>{file.name}</div>
              <div>{file.reason}</div>
            </>
          }
        >
          <span
            className="stitch-strip-tile is-unreadable"
            data-testid="unreadable"
            data-name={file.name}
            data-reason={file.reason}
            tabIndex={0}
          >
            <span className="stitch-strip-unreadable">{t("problem.unreadable")}</span>
            <button
              type="button"
              className="icon-button"
              aria-label={t("compress.removeFromList", { name: file.name })}
              onClick={() => model.forgetUnreadable(file.path)}
            >
              <X size={11} />
            </button>
          </span>
        </Tip>
      ))}
      <button
        type="button"
        className="stitch-strip-add"
        disabled={busy}
        onClick={() => void model.pickFiles()}
        aria-label={t("stitch.strip.add")}
        title={t("stitch.strip.addMoreHint")}
      >
        <Plus size={16} />
      </button>
      {model.items.length > 1 && (
        <button
          type="button"
          className="button is-small stitch-strip-reverse"
          disabled={busy}
          onClick={model.reverse}
          title={t("stitch.action.reverseOrder")}
          data-action="reverse"
        >
          <ArrowLeftRight size={13} />
          {t("stitch.strip.reverse")}
        </button>
      )}
    </div>
  );
}

// Delete removes the selected image; the arrows pan a cover slot; never inside text fields.
function useSelectionKeys(active: boolean, m: StitchModel) {
  useShortcut(active, (event) => {
    if (isTextField(event.target)) return;
    if (!m.selected || m.busy) return;
    if (event.key === "Delete" || event.key === "Backspace") {
      event.preventDefault();
      m.remove(m.selected);
      return;
    }
    const arrows: Record<string, [number, number]> = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
    const step = arrows[event.key];
    const slot = m.layout.slots.find((s) => s.itemId === m.selected);
    if (!step || slot?.fit !== "cover" || event.defaultPrevented) return;
    event.preventDefault();
    const amount = event.shiftKey ? 0.15 : 0.05;
    const clampPan = (v: number) => Math.min(1, Math.max(-1, v));
    m.editItem(m.selected, (item) => ({ panX: clampPan(item.panX + step[0] * amount), panY: clampPan(item.panY + step[1] * amount) }));
  });
}

export default function StitchWorkspace({ active }: WorkspaceProps) {
  const { t } = useI18n();
  const model = useStitch(t);
  const busy = model.busy !== null;
  const desktopDragging = useImageDrops(active, busy, (paths) => void model.addPaths(paths));
  const page = usePageDrops(busy, (files) => void model.addBrowserFiles(files));
  useWorkspaceKeys(active, { onOpen: () => void model.pickFiles() });
  useSelectionKeys(active, model);
  const long = isLongStrip(model);
  const [fitAll, setFitAll] = useState(false);

  return (
    <section
      className="workspace workspace-batch"
      data-tool="stitch"
      hidden={!active}
      {...page.handlers}
      onContextMenu={(e) => e.preventDefault()}
    >
      <Header model={model} t={t} />
      <div className="workspace-batch-main">
        <div className="workspace-batch-body stitch-body">
          {model.items.length === 0 ? (
            <IntakePanel
              icon={Columns3}
              title={t("stitch.empty.title")}
              hint={t("stitch.empty.hint")}
              filesLabel={t("compress.add")}
              folderLabel={t("compress.addFolder")}
              formats={t("stitch.picker.formats")}
              desktopHint={t("stitch.empty.desktopHint")}
              busy={model.loading}
              onFiles={() => void model.pickFiles()}
              onFolder={() => void model.addFolder()}
            />
          ) : (
            <>
              {long && (
                <div className="stitch-view-switch">
                  <SegmentedControl
                    size="small"
                    value={fitAll ? "fit" : "scroll"}
                    onChange={(v) => setFitAll(v === "fit")}
                    options={[
                      { value: "scroll", label: t("stitch.view.scroll") },
                      { value: "fit", label: t("stitch.view.fit") },
                    ]}
                  />
                </div>
              )}
              <StitchCanvas model={model} t={t} scrolled={long && !fitAll} />
              <Strip model={model} t={t} />
            </>
          )}
          <DropOverlay visible={desktopDragging || page.dragging} title={t("drop.release")} formats={t("stitch.dropSupports")} />
        </div>
        {model.items.length > 0 && <StitchPanel model={model} t={t} />}
      </div>
    </section>
  );
}
