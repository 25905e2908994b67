// The file table: one row per item with its old name, its previewed new name (the added parts
// marked, editable by double-click) and its status; a footer of counts. Rows reorder by drag.
import * as ContextMenu from "@radix-ui/react-context-menu";
import { useVirtualizer } from "@tanstack/react-virtual";
import clsx from "clsx";
import { ArrowRight, GripVertical, X } from "lucide-react";
import { memo, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { splitFileName } from "../../lib/paths";
import { Tip } from "../../components/Tip";
import { copyFile, revealFile } from "../shared/ItemMenu";
import { Thumbnail } from "../shared/Thumbnail";
import type { RenameItem } from "./items";
import type { Issue, RenamePreview } from "./preview";
import { QuickPreview } from "./QuickPreview";
import type { RenameModel } from "./useRename";

const ROW_HEIGHT = 46;
const DRAG_START_PX = 4;
const EDGE_PX = 36;
const MAX_SCROLL_PX = 10;
const ISSUE_KEYS: Record<Issue, string> = {
  "invalid-char": "rename.issue.invalidChar",
  empty: "rename.issue.empty",
  "too-long": "rename.issue.tooLong",
  hidden: "rename.issue.hidden",
  "ext-changed": "rename.issue.extChanged",
  duplicate: "rename.issue.duplicate",
  "exists-on-disk": "rename.issue.existsOnDisk",
  "auto-suffixed": "rename.issue.autoSuffixed",
};

function StatusCell({ item, preview, t }: { item: RenameItem; preview: RenamePreview; t: TranslateFn }) {
  const texts = preview.issues.map((i) => t(ISSUE_KEYS[i])).join(" · ") || item.lastError || "";
  const badge =
    preview.status === "error" || preview.status === "conflict" || item.lastStatus === "error"
      ? "conflict"
      : preview.status === "auto-resolved"
        ? "auto"
        : preview.status === "warning"
          ? "warning"
          : null;
  if (badge) {
    return (
      <Tip lazy label={texts}>
        <span className="rename-status">
          <span className={`rename-badge is-${badge}`}>{t(`rename.badge.${badge}`)}</span>
          <span className="rename-status-text">{texts}</span>
        </span>
      </Tip>
    );
  }
  if (preview.status === "unchanged" && item.lastStatus === "done")
    return <span className="rename-badge is-done">{t("rename.badge.done")}</span>;
  return <span className="rename-status-text">{item.width > 0 && item.height > 0 ? `${item.width} × ${item.height}` : "—"}</span>;
}

function NameEditor({ initial, onDone }: { initial: string; onDone: (value: string | undefined) => void }) {
  return (
    <input
      className="text-input rename-name-input"
      defaultValue={initial}
      autoFocus
      spellCheck={false}
      data-testid="name-editor"
      onFocus={(e) => {
        e.currentTarget.setSelectionRange(0, splitFileName(initial).base.length);
      }}
      onBlur={(e) => onDone(e.currentTarget.value)}
      onKeyDown={(e) => {
        if (e.key === "Enter") onDone(e.currentTarget.value);
        if (e.key === "Escape") onDone(undefined);
      }}
    />
  );
}

interface RowProps {
  item: RenameItem;
  preview: RenamePreview;
  number: number;
  top: number;
  showFolder: boolean;
  thumbs: boolean;
  editing: boolean;
  running: boolean;
  t: TranslateFn;
  onToggle: (id: string) => void;
  onEdit: (id: string | null) => void;
  onManual: (id: string, name: string | null) => void;
  onPointerDown: (event: ReactPointerEvent, id: string) => void;
  onPreview: (id: string) => void;
}

const Row = memo(function Row({
  item,
  preview,
  number,
  top,
  showFolder,
  thumbs,
  editing,
  running,
  t,
  onToggle,
  onEdit,
  onManual,
  onPointerDown,
  onPreview,
}: RowProps) {
  const tone = preview.status === "error" ? "is-error" : preview.status === "auto-resolved" ? "is-auto" : "";
  return (
    <div
      role="row"
      data-item-id={item.id}
      data-testid="rename-row"
      data-status={preview.status}
      className={clsx(
        "rename-row",
        (preview.status === "error" || preview.status === "conflict") && "is-problem",
        !item.checked && "is-unchecked",
      )}
      style={{ transform: `translateY(${top}px)` }}
      onPointerDown={(e) => onPointerDown(e, item.id)}
    >
      <input type="checkbox" checked={item.checked} onChange={() => onToggle(item.id)} aria-label={item.name} />
      <span className="rename-grip" aria-hidden="true">
        <GripVertical size={13} />
      </span>
      <span className="rename-number">{number}</span>
      {thumbs && (
        <button type="button" className="batch-row-thumb" aria-label={t("rename.quickPreview")} onClick={() => onPreview(item.id)}>
          {item.src && <Thumbnail src={item.src} />}
        </button>
      )}
      <div className="rename-name-cell">
        <span className="rename-name" data-testid="old-name" title={item.name}>
          {item.name}
        </span>
        {showFolder && (
          <span className="rename-folder" title={item.parentFolder}>
            {item.parentFolder}
          </span>
        )}
      </div>
      <ArrowRight size={13} className="rename-arrow" />
      <div className="rename-name-cell" onDoubleClick={() => item.checked && !running && onEdit(item.id)}>
        {editing ? (
          <NameEditor
            initial={item.manualName ?? preview.newName}
            onDone={(value) => {
              if (value !== undefined) onManual(item.id, value);
              onEdit(null);
            }}
          />
        ) : (
          <span className="rename-name" data-testid="new-name" title={preview.diffNew.map((s) => s.text).join("")}>
            {preview.diffNew.map((s, i) => (
              <span key={i} className={clsx(s.kind === "added" && "rename-added", s.kind === "added" && tone)}>
                {s.text}
              </span>
            ))}
            {item.manualName !== null && (
              <span className="rename-manual">
                {t("rename.manualBadge")}
                <button type="button" className="icon-button" aria-label={t("rename.clearManual")} onClick={() => onManual(item.id, null)}>
                  <X size={11} />
                </button>
              </span>
            )}
          </span>
        )}
      </div>
      <StatusCell item={item} preview={preview} t={t} />
    </div>
  );
});

// A drop just above or below the dragged row would leave it where it is: no line then.
function isSamePlace(items: readonly RenameItem[], drag: { id: string; index: number }) {
  const from = items.findIndex((i) => i.id === drag.id);
  return drag.index === from || drag.index === from + 1;
}

// Pointer reordering: armed on press, started after a few pixels, dropped between rows.
function useRowDrag(model: RenameModel, scroller: React.RefObject<HTMLDivElement>, enabled: boolean) {
  const [drag, setDrag] = useState<{ id: string; index: number; x: number; y: number } | null>(null);
  const onPointerDown = (event: ReactPointerEvent, id: string) => {
    if (!enabled || event.button !== 0 || (event.target as Element).closest("button, input, select, label")) return;
    const startY = event.clientY;
    let started = false;
    const indexAt = (y: number) => {
      const box = scroller.current!.getBoundingClientRect();
      const offset = y - box.top + scroller.current!.scrollTop;
      return Math.max(0, Math.min(model.items.length, Math.round(offset / ROW_HEIGHT)));
    };
    let lastY = startY;
    let frame = 0;
    // Near the list's top or bottom edge the list scrolls, faster nearer the edge.
    const scrollNearEdge = () => {
      const box = scroller.current!.getBoundingClientRect();
      const depth = lastY < box.top + EDGE_PX ? lastY - box.top - EDGE_PX : lastY > box.bottom - EDGE_PX ? lastY - box.bottom + EDGE_PX : 0;
      if (depth !== 0) {
        scroller.current!.scrollTop += Math.max(-1, Math.min(1, depth / EDGE_PX)) * MAX_SCROLL_PX;
        setDrag((d) => d && { ...d, index: indexAt(lastY) });
      }
      frame = requestAnimationFrame(scrollNearEdge);
    };
    const move = (e: PointerEvent) => {
      lastY = e.clientY;
      if (!started && Math.abs(e.clientY - startY) < DRAG_START_PX) return;
      if (!started) frame = requestAnimationFrame(scrollNearEdge);
      started = true;
      setDrag({ id, index: indexAt(e.clientY), x: e.clientX, y: e.clientY });
    };
    const end = (e: PointerEvent | KeyboardEvent | FocusEvent) => {
      cancelAnimationFrame(frame);
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", end);
      window.removeEventListener("keydown", cancel);
      window.removeEventListener("blur", end);
      if (started && e.type === "pointerup") model.itemActions.reorder(id, indexAt((e as PointerEvent).clientY));
      setDrag(null);
    };
    const cancel = (e: KeyboardEvent) => e.key === "Escape" && end(e);
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", end);
    window.addEventListener("keydown", cancel);
    window.addEventListener("blur", end);
  };
  return { drag, onPointerDown };
}

export function RenameTable({ model, t }: { model: RenameModel; t: TranslateFn }) {
  const { items, previews, summary } = model;
  const scroller = useRef<HTMLDivElement>(null);
  const [editing, setEditing] = useState<string | null>(null);
  const needle = model.filter.trim().toLowerCase();
  const rows = useMemo(
    () =>
      items
        .map((item, i) => ({ item, preview: previews[i], number: i + 1 }))
        .filter(
          ({ item, preview }) =>
            needle === "" || [item.name, item.parentFolder, preview.newName].some((s) => s.toLowerCase().includes(needle)),
        ),
    [items, previews, needle],
  );
  const showFolder = useMemo(() => new Set(items.map((i) => i.directory)).size > 1, [items]);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: 6,
  });
  const { drag, onPointerDown } = useRowDrag(model, scroller, needle === "" && items.length > 1 && !model.running && editing === null);
  const allChecked = summary.checked === items.length;
  const byId = (id: string | null) => items.find((i) => i.id === id);
  const [menuId, setMenuId] = useState<string | null>(null);
  const [previewId, setPreviewId] = useState<string | null>(null);
  const previewItem = byId(previewId) ?? null;
  const menuItem = byId(menuId);

  return (
    <div className="batch-table rename-table" role="table">
      <div className="rename-row batch-head" role="row">
        <input
          type="checkbox"
          aria-label={t("rename.selectAll")}
          checked={allChecked}
          ref={(el) => el && (el.indeterminate = !allChecked && summary.checked > 0)}
          onChange={() => model.itemActions.checkAll(!allChecked)}
        />
        <span />
        <span />
        {model.thumbs && <span />}
        <div role="columnheader">{t("rename.col.original")}</div>
        <span />
        <Tip label={t("rename.col.previewHint")}>
          <div role="columnheader">{t("rename.col.preview")}</div>
        </Tip>
        <div role="columnheader">{t("rename.col.status")}</div>
      </div>
      <ContextMenu.Root modal={false}>
        <ContextMenu.Trigger
          asChild
          onContextMenu={(e) => {
            const id = ((e.target as Element).closest("[data-item-id]") as HTMLElement | null)?.dataset.itemId ?? null;
            if (!id) e.preventDefault();
            setMenuId(id);
          }}
        >
          <div ref={scroller} className={clsx("batch-table-scroll", model.thumbs && "with-thumbs")} data-testid="list-scroll">
            {rows.length === 0 && <p className="rename-empty-filter">{t("rename.searchEmpty")}</p>}
            <div className="batch-table-space" style={{ height: virtualizer.getTotalSize() }} role="rowgroup">
              {virtualizer.getVirtualItems().map((v) => {
                const { item, preview, number } = rows[v.index];
                return (
                  <Row
                    key={item.id}
                    item={item}
                    preview={preview}
                    number={number}
                    top={v.start}
                    showFolder={showFolder}
                    thumbs={model.thumbs}
                    editing={editing === item.id}
                    running={model.running}
                    t={t}
                    onToggle={model.itemActions.toggle}
                    onEdit={setEditing}
                    onManual={model.itemActions.setManualName}
                    onPointerDown={onPointerDown}
                    onPreview={setPreviewId}
                  />
                );
              })}
              {drag && !isSamePlace(items, drag) && <div className="rename-drop-line" style={{ top: drag.index * ROW_HEIGHT }} />}
              {drag && (
                <div className="rename-drag-chip" style={{ left: drag.x + 12, top: drag.y + 8 }}>
                  {items.findIndex((i) => i.id === drag.id) + 1} · {byId(drag.id)?.name}
                </div>
              )}
            </div>
          </div>
        </ContextMenu.Trigger>
        <ContextMenu.Portal>
          <ContextMenu.Content className="menu-content" data-testid="item-menu">
            {menuItem && (
              <>
                <ContextMenu.Item
                  className="menu-item"
                  disabled={!menuItem.checked || model.running}
                  onSelect={() => setEditing(menuItem.id)}
                >
                  {t("rename.menu.editName")}
                </ContextMenu.Item>
                {menuItem.manualName !== null && (
                  <ContextMenu.Item className="menu-item" onSelect={() => model.itemActions.setManualName(menuItem.id, null)}>
                    {t("rename.clearManual")}
                  </ContextMenu.Item>
                )}
                <ContextMenu.Item className="menu-item" onSelect={() => setPreviewId(menuItem.id)}>
                  {t("rename.quickPreview")}
                </ContextMenu.Item>
                <ContextMenu.Separator className="menu-separator" />
                <ContextMenu.Item
                  className="menu-item"
                  disabled={!menuItem.path}
                  onSelect={() => revealFile(menuItem.path, t("toast.openFailed"))}
                >
                  {t("compress.menu.reveal")}
                </ContextMenu.Item>
                <ContextMenu.Item
                  className="menu-item"
                  disabled={!menuItem.path}
                  onSelect={() => copyFile(menuItem.path, t("toast.openFailed"))}
                >
                  {t("compress.menu.copyImage")}
                </ContextMenu.Item>
                <ContextMenu.Separator className="menu-separator" />
                <ContextMenu.Item className="menu-item" disabled={model.running} onSelect={() => model.itemActions.remove(menuItem.id)}>
                  {t("rename.removeItem")}
                </ContextMenu.Item>
              </>
            )}
          </ContextMenu.Content>
        </ContextMenu.Portal>
      </ContextMenu.Root>
      <QuickPreview
        item={previewItem}
        t={t}
        onClose={() => setPreviewId(null)}
        newName={previewItem ? previews[items.indexOf(previewItem)].newName : ""}
      />
      <footer className="rename-footer" data-testid="rename-footer">
        <span>{t("rename.status.selected", { checked: summary.checked, total: summary.total })}</span>
        <span>{t("rename.status.willRename", { count: summary.willRename })}</span>
        {summary.autoResolved > 0 && <span>{t("rename.status.autoResolved", { count: summary.autoResolved })}</span>}
        {summary.conflicts + summary.errors > 0 && (
          <span className="is-error">{t("rename.status.issues", { count: summary.conflicts + summary.errors })}</span>
        )}
        {summary.warnings > 0 && <span>{t("rename.status.warnings", { count: summary.warnings })}</span>}
        <span className="rename-footer-end">
          {model.undoCount > 0 ? (
            <button
              type="button"
              className="link-button"
              disabled={model.running || model.undoing}
              onClick={() => void model.undo()}
              data-action="undo-last"
            >
              {t("rename.undoLast")}
            </button>
          ) : (
            t("rename.status.reorderTip")
          )}
        </span>
      </footer>
    </div>
  );
}
