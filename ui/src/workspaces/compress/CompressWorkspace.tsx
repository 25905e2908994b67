// The compress tool: a list of JPEG, PNG, WebP and GIF files made smaller in their own format.
import { FolderPlus, ImagePlus, Shrink, Trash2 } from "lucide-react";
import { startTransition, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { SegmentedControl } from "../../components/SegmentedControl";
import { Spinner } from "../../components/Spinner";
import { useI18n } from "../../i18n/I18nProvider";
import { formatBytes } from "../../lib/format";
import type { WorkspaceProps } from "../contract";
import { DropOverlay } from "../shared/DropOverlay";
import { IntakePanel } from "../shared/IntakePanel";
import { useImageDrops, usePageDrops, useWorkspaceKeys } from "../shared/hooks";
import { CompareLayout } from "./CompareLayout";
import { CompressInspector } from "./CompressInspector";
import { GridLayout } from "./GridLayout";
import { ListLayout } from "./ListLayout";
import { SummaryBar } from "./SummaryBar";
import { LAYOUTS, readLayout, summarize, writeLayout, type Layout } from "./state";
import { useCompress } from "./useCompress";
import { useElementWidth } from "./useElementWidth";

const SWITCH_DEFER_MS = 600;

// The switcher answers at once; the old layout goes a frame and a task later and the new one
// comes in the task after that, with its thumbnails waiting a moment, so switching a long list
// never holds up the click or the page.
function useLayout() {
  const [chosen, setChosen] = useState<Layout>(readLayout);
  const [shown, setShown] = useState<Layout | null>(chosen);
  const [deferThumbs, setDeferThumbs] = useState(false);
  const timers = useRef<number[]>([]);
  useEffect(() => () => timers.current.forEach((id) => window.clearTimeout(id)), []);
  const later = (run: () => void, ms = 0) => timers.current.push(window.setTimeout(run, ms));
  const choose = useCallback((layout: Layout) => {
    setChosen(layout);
    writeLayout(layout);
    requestAnimationFrame(() => later(() => {
      setShown(null);
      later(() => startTransition(() => {
        setDeferThumbs(true);
        setShown(layout);
        later(() => setDeferThumbs(false), SWITCH_DEFER_MS);
      }));
    }));
  }, []);
  return { chosen, shown, deferThumbs, choose };
}

export default function CompressWorkspace({ active }: WorkspaceProps) {
  const { t } = useI18n();
  const model = useCompress(t);
  const layout = useLayout();
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [layoutArea, areaWidth] = useElementWidth<HTMLDivElement>();
  const desktopDragging = useImageDrops(active, model.running, (paths) => void model.addPaths(paths));
  const page = usePageDrops(model.running, (files) => void model.addBrowserFiles(files));
  const dragging = desktopDragging || page.dragging;
  useWorkspaceKeys(active, { onOpen: () => void model.pickFiles(), onRun: () => void model.run() });

  const { items } = model;
  // One pass over the list per change, shared by the header and the summary bar.
  const summary = useMemo(() => summarize(items), [items]);
  const layoutProps = { items, t, running: model.running, onRemove: model.remove, onAdd: model.pickFiles };

  return (
    <section className="workspace workspace-batch" data-tool="compress" hidden={!active} {...page.handlers}>
      <header className="view-header">
        <Shrink size={16} className="view-header-icon" />
        <h1 className="view-header-title">{t("tool.compress.label")}</h1>
        <span className="view-header-meta" data-testid="list-count">
          {t("compress.count", { count: items.length })}
          {model.loading && <Spinner className="view-header-spinner" />}
          {items.length > 0 && ` · ${formatBytes(summary.totalBytes)}`}
        </span>
        {items.length > 0 && (
          <div className="view-header-actions">
            <SegmentedControl size="small" ariaLabel={t("compress.layout.compare")} value={layout.chosen}
              onChange={layout.choose}
              options={LAYOUTS.map((value) => ({ value, label: t(`compress.layout.${value}`) }))} />
            <button type="button" className="button is-small" disabled={model.busy} onClick={() => void model.pickFiles()}
              data-action="add-files"><ImagePlus size={14} />{t("compress.add")}</button>
            <button type="button" className="button is-small" disabled={model.busy} onClick={() => void model.addFolder()}
              data-action="add-folder"><FolderPlus size={14} />{t("compress.addFolder")}</button>
            <button type="button" className="button is-small" disabled={model.busy} onClick={model.clear}
              data-action="clear"><Trash2 size={14} />{t("compress.clearList")}</button>
          </div>
        )}
      </header>
      <div className="workspace-batch-main">
        <div className="workspace-batch-body">
          {items.length === 0 ? (
            <IntakePanel icon={Shrink} title={t("tool.compress.label")} hint={t("tool.compress.description")}
              filesLabel={t("compress.picker.files")} folderLabel={t("compress.picker.folder")}
              formats={t("compress.dropSupports")} desktopHint={t("compress.error.desktop")} busy={model.loading}
              onFiles={() => void model.pickFiles()} onFolder={() => void model.addFolder()} />
          ) : (
            <>
              <div ref={layoutArea} className="batch-layout" data-layout={layout.shown ?? undefined}>
                {layout.shown === "compare" && (
                  <CompareLayout {...layoutProps} deferThumbs={layout.deferThumbs} selectedId={selectedId}
                    onSelect={setSelectedId} />
                )}
                {layout.shown === "grid" && <GridLayout {...layoutProps} deferThumbs={layout.deferThumbs} width={areaWidth} />}
                {layout.shown === "list" && <ListLayout {...layoutProps} />}
              </div>
              <SummaryBar summary={summary} t={t} />
            </>
          )}
          <DropOverlay visible={dragging} title={t("drop.release")} formats={t("compress.dropSupports")} />
        </div>
        {items.length > 0 && <CompressInspector model={model} t={t} />}
      </div>
    </section>
  );
}
