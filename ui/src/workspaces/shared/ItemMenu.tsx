// The context menu of item cards, rows and result views: reveal and copy of their files. One
// menu serves a whole list: a right click finds its item by `data-item-id`, so cards carry no
// menu of their own. A file that does not exist yet leaves its entries disabled.
import * as ContextMenu from "@radix-ui/react-context-menu";
import { useState, type MouseEvent, type ReactNode } from "react";
import { copyImage, errorText, revealInFinder } from "../../commands";
import { notify } from "../../shell/toast";

export interface MenuFile {
  revealLabel: string;
  copyLabel: string;
  path: string | null; // null: no file (yet)
}

export function revealFile(path: string, failedTitle: string): void {
  revealInFinder(path).catch((error) => notify.error(failedTitle, { description: errorText(error) }));
}

export function copyFile(path: string, failedTitle: string): void {
  copyImage(path).catch((error) => notify.error(failedTitle, { description: errorText(error) }));
}

// `filesOf` answers the files of the item under the pointer (its id; null off any item), or
// null where no menu should open.
export function ItemMenuArea({ filesOf, failedTitle, children }: {
  filesOf: (itemId: string | null) => readonly MenuFile[] | null;
  failedTitle: string;
  children: ReactNode;
}) {
  const [files, setFiles] = useState<readonly MenuFile[]>([]);
  const pick = (event: MouseEvent) => {
    const element = (event.target as Element).closest?.("[data-item-id]") as HTMLElement | null;
    const found = filesOf(element?.dataset.itemId ?? null);
    if (!found) {
      event.preventDefault(); // keeps the menu closed
      return;
    }
    setFiles(found);
  };
  return (
    <ContextMenu.Root modal={false}>
      <ContextMenu.Trigger asChild onContextMenu={pick}>{children}</ContextMenu.Trigger>
      <ContextMenu.Portal>
        <ContextMenu.Content className="menu-content" data-testid="item-menu">
          {files.map((file) => (
            <ContextMenu.Item key={`reveal-${file.revealLabel}`} className="menu-item" disabled={!file.path}
              onSelect={() => file.path && revealFile(file.path, failedTitle)}>
              {file.revealLabel}
            </ContextMenu.Item>
          ))}
          <ContextMenu.Separator className="menu-separator" />
          {files.map((file) => (
            <ContextMenu.Item key={`copy-${file.copyLabel}`} className="menu-item" disabled={!file.path}
              onSelect={() => file.path && copyFile(file.path, failedTitle)}>
              {file.copyLabel}
            </ContextMenu.Item>
          ))}
        </ContextMenu.Content>
      </ContextMenu.Portal>
    </ContextMenu.Root>
  );
}

// The menu of one view of one item.
export function ItemMenu({ files, failedTitle, children }: { files: readonly MenuFile[]; failedTitle: string; children: ReactNode }) {
  return <ItemMenuArea filesOf={() => files} failedTitle={failedTitle}>{children}</ItemMenuArea>;
}
