// The rename tool: a list of image files, a pipeline of naming rules with the new names shown
// live row by row, and an execute that renames or copies them with an undo for the last batches.
import { FolderPlus, ImagePlus, PenLine, Search, Trash2, Undo2, X } from "lucide-react";
import { useState } from "react";
import { Select } from "../../components/Select";
import { Spinner } from "../../components/Spinner";
import { Tip } from "../../components/Tip";
import { useI18n } from "../../i18n/I18nProvider";
import type { WorkspaceProps } from "../contract";
import { Switch } from "../shared/controls";
import { DropOverlay } from "../shared/DropOverlay";
import { isTextField, usePageDrops, useRawDrops, useShortcut, useWorkspaceKeys } from "../shared/hooks";
import { IntakePanel } from "../shared/IntakePanel";
import { SORT_KEYS, SORT_LABELS } from "./items";
import { RenameTable } from "./RenameTable";
import { RulesPanel } from "./RulesPanel";
import { useRename, type RenameModel } from "./useRename";
import type { TranslateFn } from "../../i18n/I18nProvider";

// Command or Control with Z undoes the last batch, outside text fields.
function useUndoKey(active: boolean, undo: () => void) {
  useShortcut(active, (event) => {
    if (!(event.metaKey || event.ctrlKey) || event.shiftKey || event.altKey || event.key.toLowerCase() !== "z") return;
    if (isTextField(event.target)) return;
    event.preventDefault();
    undo();
  });
}

function FolderMenu({ model, t }: { model: RenameModel; t: TranslateFn }) {
  const [open, setOpen] = useState(false);
  return (
    <div className="rename-folder-menu">
      <button
        type="button"
        className="button is-small"
        disabled={model.loading || model.running}
        onClick={() => setOpen(!open)}
        data-action="add-folder-menu"
        aria-expanded={open}
      >
        <FolderPlus size={14} />
        {t("rename.addFolder")}
      </button>
      {open && (
        <div className="menu-content rename-popover" data-testid="folder-menu">
          <button
            type="button"
            className="menu-item"
            data-action="add-folder"
            onClick={() => {
              setOpen(false);
              void model.addFolder();
            }}
          >
            {t("rename.pickFolderAction")}
          </button>
          <label className="menu-item rename-switch-row">
            {t("rename.includeSubfolders")}
            <Switch checked={model.recursive} onChange={model.settings.setRecursive} label={t("rename.includeSubfolders")} />
          </label>
        </div>
      )}
    </div>
  );
}

function Header({ model, t }: { model: RenameModel; t: TranslateFn }) {
  const { items, summary } = model;
  const undoButton = model.undoCount > 0 && (
    <Tip label={t("rename.undoHint")}>
      <button
        type="button"
        className="button is-small"
        disabled={model.running || model.undoing}
        onClick={() => void model.undo()}
        data-action="undo"
      >
        <Undo2 size={14} />
        {t("rename.undoCount", { count: model.undoCount })}
      </button>
    </Tip>
  );
  return (
    <header className="view-header is-wrapping">
      <PenLine size={16} className="view-header-icon" />
      <h1 className="view-header-title">{t("tool.rename.label")}</h1>
      <span className="view-header-meta" data-testid="list-count">
        {t("rename.headerCount", { total: items.length, changed: summary.willRename })}
        {model.loading && <Spinner className="view-header-spinner" />}
      </span>
      {items.length > 0 ? (
        <div className="view-header-actions">
          <label className="rename-search">
            <Search size={13} />
            <input
              type="text"
              value={model.filter}
              placeholder={t("rename.searchPlaceholder")}
              spellCheck={false}
              onChange={(e) => model.settings.setFilter(e.target.value)}
              data-testid="rename-filter"
            />
            {model.filter && (
              <button
                type="button"
                className="icon-button"
                aria-label={t("rename.clearSearch")}
                onClick={() => model.settings.setFilter("")}
              >
                <X size={12} />
              </button>
            )}
          </label>
          <Tip label={t("rename.sort.title")}>
            <span>
              <Select
                ariaLabel={t("rename.sort.label")}
                value={model.sortKey}
                onChange={model.itemActions.sort}
                options={SORT_KEYS.map((value) => ({ value, label: t(SORT_LABELS[value]) }))}
              />
            </span>
          </Tip>
          <label className="rename-switch-row">
            {t("rename.thumbnails")}
            <Switch checked={model.thumbs} onChange={model.settings.setThumbs} label={t("rename.thumbnails")} />
          </label>
          <button
            type="button"
            className="button is-small"
            disabled={model.loading || model.running}
            onClick={() => void model.pickFiles()}
            data-action="add-files"
          >
            <ImagePlus size={14} />
            {t("rename.add")}
          </button>
          <FolderMenu model={model} t={t} />
          {undoButton}
          <button type="button" className="button is-small" disabled={model.running} onClick={model.itemActions.clear} data-action="clear">
            <Trash2 size={14} />
            {t("compress.clearList")}
          </button>
        </div>
      ) : (
        // The back end keeps the renames to undo after the list is cleared.
        undoButton && <div className="view-header-actions">{undoButton}</div>
      )}
    </header>
  );
}

export default function RenameWorkspace({ active }: WorkspaceProps) {
  const { t } = useI18n();
  const model = useRename(t);
  // Folders and SVG files too: the scan lists what it can rename.
  const desktopDragging = useRawDrops(active, model.running, (paths) => void model.addPaths(paths));
  const page = usePageDrops(model.running, (files) => void model.addBrowserFiles(files));
  useWorkspaceKeys(active, { onOpen: () => void model.pickFiles(), onRun: () => void model.run() });
  useUndoKey(active, () => void model.undo());

  return (
    <section className="workspace workspace-batch" data-tool="rename" hidden={!active} {...page.handlers}>
      <Header model={model} t={t} />
      <div className="workspace-batch-main">
        <div className="workspace-batch-body">
          {model.items.length === 0 ? (
            <IntakePanel
              icon={PenLine}
              title={t("rename.empty.title")}
              hint={t("rename.empty.hint")}
              filesLabel={t("rename.pickFiles")}
              folderLabel={t("rename.pickFolder")}
              formats={t("rename.formats")}
              desktopHint={t("rename.error.desktop")}
              busy={model.loading}
              onFiles={() => void model.pickFiles()}
              onFolder={() => void model.addFolder()}
            />
          ) : (
            <RenameTable model={model} t={t} />
          )}
          <DropOverlay visible={desktopDragging || page.dragging} title={t("drop.release")} formats={t("rename.dropSupports")} />
        </div>
        {model.items.length > 0 && <RulesPanel model={model} t={t} />}
      </div>
    </section>
  );
}
