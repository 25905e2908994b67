// The context menu of an item card, row or result view: reveal and copy of its files. A file
// that does not exist yet leaves its entries disabled.
import * as ContextMenu from "@radix-ui/react-context-menu";
import { Fragment, type ReactNode } from "react";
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

export function ItemMenu({ files, failedTitle, children }: { files: readonly MenuFile[]; failedTitle: string; children: ReactNode }) {
  return (
    <ContextMenu.Root modal={false}>
      <ContextMenu.Trigger asChild>{children}</ContextMenu.Trigger>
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
            <Fragment key={`copy-${file.copyLabel}`}>
              <ContextMenu.Item className="menu-item" disabled={!file.path}
                onSelect={() => file.path && copyFile(file.path, failedTitle)}>
                {file.copyLabel}
              </ContextMenu.Item>
            </Fragment>
          ))}
        </ContextMenu.Content>
      </ContextMenu.Portal>
    </ContextMenu.Root>
  );
}
