// The context menu of item cards, rows and result views: reveal and copy of their files. One
// menu serves a whole list: a right click finds its item by `data-item-id`, so cards carry no
// menu of their own. A file that does not exist yet leaves its entries disabled.
import * as ContextMenu from "@radix-ui/react-context-menu";
import { useState, type MouseEvent, type ReactNode } from "react";
import { copyImage, desktop, errorText, revealInFinder } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { notify } from "../../shell/toast";
import type { AnyItem } from "./items";

export interface MenuFile {
  revealLabel: string;
  copyLabel?: string; // without it the file has no copy entry
  path: string | null; // null: no file (yet)
}

// A batch item's two files: its source, and what the run wrote once the item is done, in the
// tool's words (`revealKey`, `copyKey`).
export function sourceAndOutputFiles(item: AnyItem, t: TranslateFn, revealKey: string, copyKey: string): MenuFile[] {
  return [
    {
      revealLabel: t("compress.menu.revealOriginal"),
      copyLabel: t("compress.menu.copyOriginal"),
      path: desktop && item.path ? item.path : null,
    },
    { revealLabel: t(revealKey), copyLabel: t(copyKey), path: item.status === "done" ? item.outputPath : null },
  ];
}

// A tool's own entry after the file entries (copy a report, remove the item).
export interface MenuAction {
  id: string; // the entry's data-action
  label: string;
  disabled?: boolean;
  onSelect: () => void;
}

export function revealFile(path: string, failedTitle: string): void {
  revealInFinder(path).catch((error) => notify.error(failedTitle, { description: errorText(error) }));
}

const COPIED_TOAST_MS = 1400;

// `copiedTitle`: the success toast of a tool that confirms the copy.
export function copyFile(path: string, failedTitle: string, copiedTitle?: string): void {
  copyImage(path).then(
    () => copiedTitle && notify.success(copiedTitle, { duration: COPIED_TOAST_MS }),
    (error) => notify.error(failedTitle, { description: errorText(error) }),
  );
}

// `filesOf` answers the files of the item under the pointer (its id; null off any item), or
// null where no menu should open.
export function ItemMenuArea({
  filesOf,
  actionsOf,
  failedTitle,
  copiedTitle,
  children,
}: {
  filesOf: (itemId: string | null) => readonly MenuFile[] | null;
  actionsOf?: (itemId: string | null) => readonly MenuAction[];
  failedTitle: string;
  copiedTitle?: string;
  children: ReactNode;
}) {
  const [files, setFiles] = useState<readonly MenuFile[]>([]);
  const [actions, setActions] = useState<readonly MenuAction[]>([]);
  const pick = (event: MouseEvent) => {
    const element = (event.target as Element).closest?.("[data-item-id]") as HTMLElement | null;
    const found = filesOf(element?.dataset.itemId ?? null);
    if (!found) {
      event.preventDefault(); // keeps the menu closed
      return;
    }
    setFiles(found);
    setActions(actionsOf?.(element?.dataset.itemId ?? null) ?? []);
  };
  return (
    <ContextMenu.Root modal={false}>
      <ContextMenu.Trigger asChild onContextMenu={pick}>
        {children}
      </ContextMenu.Trigger>
      <ContextMenu.Portal>
        <ContextMenu.Content className="menu-content" data-testid="item-menu">
          {files.map((file) => (
            <ContextMenu.Item
              key={`reveal-${file.revealLabel}`}
              className="menu-item"
              disabled={!file.path}
              onSelect={() => file.path && revealFile(file.path, failedTitle)}
            >
              {file.revealLabel}
            </ContextMenu.Item>
          ))}
          <ContextMenu.Separator className="menu-separator" />
          {files.map(
            (file) =>
              file.copyLabel && (
                <ContextMenu.Item
                  key={`copy-${file.copyLabel}`}
                  className="menu-item"
                  disabled={!file.path}
                  onSelect={() => file.path && copyFile(file.path, failedTitle, copiedTitle)}
                >
                  {file.copyLabel}
                </ContextMenu.Item>
              ),
          )}
          {actions.length > 0 && <ContextMenu.Separator className="menu-separator" />}
          {actions.map((action) => (
            <ContextMenu.Item
              key={action.id}
              className="menu-item"
              disabled={action.disabled}
              data-action={action.id}
              onSelect={action.onSelect}
            >
              {action.label}
            </ContextMenu.Item>
          ))}
        </ContextMenu.Content>
      </ContextMenu.Portal>
    </ContextMenu.Root>
  );
}

// The menu of one view of one item.
export function ItemMenu({ files, failedTitle, children }: { files: readonly MenuFile[]; failedTitle: string; children: ReactNode }) {
  return (
    <ItemMenuArea filesOf={() => files} failedTitle={failedTitle}>
      {children}
    </ItemMenuArea>
  );
}
