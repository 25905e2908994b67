// The frame of every batch workspace: the header with the count, the layout switcher and the
// list buttons; the intake panel or the chosen layout above the tool's summary; the drop
// overlay; the tool's inspector at the right. Window drops and keys count while it is active.
import { FolderPlus, ImagePlus, Trash2, type LucideIcon } from "lucide-react";
import { useCallback, useMemo, useState, type ReactNode } from "react";
import { SegmentedControl } from "../../../components/SegmentedControl";
import { Spinner } from "../../../components/Spinner";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { formatBytes } from "../../../lib/format";
import { DropOverlay } from "../DropOverlay";
import { useArrowSteps, useImageDrops, usePageDrops, useWorkspaceKeys } from "../hooks";
import { IntakePanel } from "../IntakePanel";
import type { MenuAction } from "../ItemMenu";
import type { AnyItem } from "../items";
import { CompareLayout } from "./CompareLayout";
import { GridLayout } from "./GridLayout";
import { ListLayout } from "./ListLayout";
import { SidebarLayout } from "./SidebarLayout";
import { useElementWidth } from "./useElementWidth";
import { useLayoutSwitch, type BatchLayout } from "./useLayoutSwitch";
import type { BatchModel } from "./useBatchWorkspace";
import type { BatchView } from "./view";

/** Message keys of the frame's texts. */
export interface ScreenTexts {
  title: string; // "tool.compress.label"
  intakeTitle?: string; // the intake panel's title when it is not the tool's name
  hint: string; // the intake panel's line under the title
  count: string; // "{count} images"
  add: string; // "Add images"
  addFolder?: string; // "Add folder"; without it the tool takes no folders
  clearList: string;
  pickFiles: string; // the intake panel's buttons
  pickFolder?: string;
  formats: string; // the supported formats, under the intake panel and on the drop overlay
  dropFormats?: string; // the drop overlay's own line, when it differs
  desktopOnly: string; // after the formats in the browser preview
  layouts: Partial<Record<BatchLayout, string>>; // the switcher's labels (or tooltips with icons)
}

export interface BatchScreenProps<I extends AnyItem, P extends object> {
  toolId: string;
  icon: LucideIcon;
  active: boolean;
  t: TranslateFn;
  model: BatchModel<I, P>;
  view: BatchView<I>;
  texts: ScreenTexts;
  layouts: readonly BatchLayout[]; // the first is the default
  layoutKey: string; // local-storage key of the chosen layout
  layoutIcons?: Partial<Record<BatchLayout, ReactNode>>; // icon-only segments
  Viewer?: (props: { item: I; t: TranslateFn }) => ReactNode; // the compare layout's view of the selected item
  totalBytes?: number; // the header's total, when the tool has summed its list already
  summary?: ReactNode; // below the layout
  inspector: ReactNode;
  headerExtra?: ReactNode; // after the title: a tool's own switch between its screens
  shown?: readonly I[]; // the items the layout draws, when the tool filters its list
  listTop?: ReactNode; // above the layout (a tool's filter chips)
  emptyShown?: ReactNode; // in place of the layout when `shown` is empty but the list is not
  menuActions?: (item: I) => MenuAction[]; // the tool's own entries of the item menu
  selection?: { id: string | null; select: (id: string | null) => void }; // when the tool owns the selection
  mode?: string; // the section's data-mode, for a tool with several screens
  intakeExtra?: ReactNode; // beside the empty state's buttons
  intakeNotice?: ReactNode; // under the empty state's formats
  meta?: ReactNode; // the header's figure after the count, in place of the list's total size
  headerMeta?: ReactNode; // in place of the header's count and its figure
  noSelection?: ReactNode; // the sidebar layout's view while nothing is selected
  // true: a card or row chosen in the grid or list opens in the first layout's viewer;
  // "doubleClick": a click selects it there and a double click opens it.
  openInViewer?: boolean | "doubleClick";
  arrowKeys?: boolean; // Arrow Left and Right step through the list in the viewer layout
}

const VIEWER_LAYOUTS: readonly BatchLayout[] = ["compare", "single", "stage", "canvas"];

/**
 * A batch workspace's whole screen around the tool's inspector and summary; the tool's own
 * parts come through `view`, `Viewer`, `summary` and `inspector`.
 */
export function BatchScreen<I extends AnyItem, P extends object>(props: BatchScreenProps<I, P>) {
  const { toolId, icon: Icon, active, t, model, view, texts, layouts, summary, inspector } = props;
  const layout = useLayoutSwitch(props.layoutKey, layouts);
  const [ownSelectedId, setOwnSelectedId] = useState<string | null>(null);
  const selectedId = props.selection ? props.selection.id : ownSelectedId;
  const setSelectedId = props.selection ? props.selection.select : setOwnSelectedId;
  const [layoutArea, areaWidth] = useElementWidth<HTMLDivElement>();
  const desktopDragging = useImageDrops(active, model.running, (paths) => void model.addPaths(paths));
  const page = usePageDrops(model.running, (files) => void model.addBrowserFiles(files));
  const dragging = desktopDragging || page.dragging;
  useWorkspaceKeys(active, { onOpen: () => void model.pickFiles(), onRun: () => void model.run() });

  const { items } = model;
  const inViewer = layout.shown !== null && VIEWER_LAYOUTS.includes(layout.shown);
  useArrowSteps(active && !!props.arrowKeys && inViewer && items.length >= 2, (step) => {
    const index = Math.max(
      0,
      items.findIndex((item) => item.id === selectedId),
    );
    setSelectedId(items[(index + step + items.length) % items.length].id);
  });
  const { choose } = layout;
  const openInViewer = useCallback(
    (id: string) => {
      setSelectedId(id);
      choose(layouts[0]);
    },
    [choose, layouts, setSelectedId],
  );
  const counted = useMemo(
    () => (props.totalBytes === undefined ? items.reduce((sum, item) => sum + item.sizeBytes, 0) : 0),
    [items, props.totalBytes],
  );
  const totalBytes = props.totalBytes ?? counted;
  const shown = props.shown ?? items;
  const sidebar = layout.shown === "sidebar";
  const opens = !!props.openInViewer && !inViewer;
  const layoutProps = {
    items: shown,
    view,
    t,
    running: model.running,
    onRemove: model.remove,
    onAdd: model.pickFiles,
    menuActions: props.menuActions,
    onOpen: opens ? openInViewer : undefined,
    ...(opens && props.openInViewer === "doubleClick" ? { selectedId, onSelect: setSelectedId } : {}),
  };
  const segments = layouts.map((value) => {
    const label = t(texts.layouts[value] ?? value);
    const icon = props.layoutIcons?.[value];
    return icon ? { value, ariaLabel: label, icon } : { value, label };
  });

  return (
    <section className="workspace workspace-batch" data-tool={toolId} data-mode={props.mode} hidden={!active} {...page.handlers}>
      <header className="view-header">
        <Icon size={16} className="view-header-icon" />
        <h1 className="view-header-title">{t(texts.title)}</h1>
        {props.headerExtra}
        <span className="view-header-meta is-one-line" data-testid="list-count">
          {props.headerMeta ?? t(texts.count, { count: items.length })}
          {model.loading && <Spinner className="view-header-spinner" />}
          {props.headerMeta === undefined &&
            items.length > 0 &&
            (props.meta !== undefined ? <> · {props.meta}</> : ` · ${formatBytes(totalBytes)}`)}
        </span>
        {items.length > 0 && (
          <div className="view-header-actions">
            {layouts.length > 1 && (
              <SegmentedControl
                size="small"
                ariaLabel={t(texts.layouts[layouts[0]] ?? layouts[0])}
                value={layout.chosen}
                onChange={layout.choose}
                options={segments}
              />
            )}
            <button
              type="button"
              className="button is-small"
              disabled={model.busy}
              onClick={() => void model.pickFiles()}
              data-action="add-files"
            >
              <ImagePlus size={14} />
              {t(texts.add)}
            </button>
            {texts.addFolder && (
              <button
                type="button"
                className="button is-small"
                disabled={model.busy}
                onClick={() => void model.addFolder()}
                data-action="add-folder"
              >
                <FolderPlus size={14} />
                {t(texts.addFolder)}
              </button>
            )}
            <button type="button" className="button is-small" disabled={model.busy} onClick={model.clear} data-action="clear">
              <Trash2 size={14} />
              {t(texts.clearList)}
            </button>
          </div>
        )}
      </header>
      <div className="workspace-batch-main">
        <div className="workspace-batch-body">
          {items.length === 0 ? (
            <IntakePanel
              icon={Icon}
              title={t(texts.intakeTitle ?? texts.title)}
              hint={t(texts.hint)}
              filesLabel={t(texts.pickFiles)}
              folderLabel={texts.pickFolder && t(texts.pickFolder)}
              formats={t(texts.formats)}
              desktopHint={t(texts.desktopOnly)}
              busy={model.loading}
              onFiles={() => void model.pickFiles()}
              onFolder={texts.pickFolder ? () => void model.addFolder() : undefined}
              notice={props.intakeNotice}
            >
              {props.intakeExtra}
            </IntakePanel>
          ) : (
            <>
              {!sidebar && props.listTop}
              {!sidebar && shown.length === 0 && props.emptyShown}
              <div
                ref={layoutArea}
                className="batch-layout"
                data-layout={layout.shown ?? undefined}
                hidden={!sidebar && shown.length === 0 && props.emptyShown !== undefined}
              >
                {sidebar && props.Viewer && (
                  <SidebarLayout
                    {...layoutProps}
                    selectedId={selectedId}
                    onSelect={setSelectedId}
                    Viewer={props.Viewer}
                    selected={items.find((item) => item.id === selectedId) ?? null}
                    listTop={props.listTop}
                    emptyShown={props.emptyShown}
                    noSelection={props.noSelection}
                  />
                )}
                {inViewer && props.Viewer && (
                  <CompareLayout
                    {...layoutProps}
                    deferThumbs={layout.deferThumbs}
                    selectedId={selectedId}
                    onSelect={setSelectedId}
                    Viewer={props.Viewer}
                  />
                )}
                {layout.shown === "grid" && <GridLayout {...layoutProps} deferThumbs={layout.deferThumbs} width={areaWidth} />}
                {layout.shown === "list" && <ListLayout {...layoutProps} />}
              </div>
              {summary}
            </>
          )}
          <DropOverlay visible={dragging} title={t("drop.release")} formats={t(texts.dropFormats ?? texts.formats)} />
        </div>
        {items.length > 0 && inspector}
      </div>
    </section>
  );
}
