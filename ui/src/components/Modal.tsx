// A modal dialog: closes with Escape, a click outside or its close button, unless told not to.
import * as Dialog from "@radix-ui/react-dialog";
import { X } from "lucide-react";
import clsx from "clsx";
import type { ReactNode } from "react";
import { useI18n } from "../i18n/I18nProvider";

export interface ModalProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  hideTitle?: boolean;
  closeButton?: boolean;
  locked?: boolean; // nothing closes it (an update installing)
  className?: string;
  id?: string;
  children: ReactNode;
}

// The close button in a dialog's top-right corner.
export function ModalClose() {
  const { t } = useI18n();
  return (
    <Dialog.Close className="icon-button modal-close" aria-label={t("common.close")}>
      <X size={16} />
    </Dialog.Close>
  );
}

export function Modal({
  open,
  onOpenChange,
  title,
  description,
  hideTitle,
  closeButton = true,
  locked,
  className,
  id,
  children,
}: ModalProps) {
  const keep = (event: Event) => {
    if (locked) event.preventDefault();
  };
  return (
    <Dialog.Root open={open} onOpenChange={(next) => !locked && onOpenChange(next)}>
      <Dialog.Portal>
        <Dialog.Overlay className="modal-overlay" />
        <Dialog.Content
          id={id}
          className={clsx("modal", className)}
          onEscapeKeyDown={keep}
          onPointerDownOutside={keep}
          onInteractOutside={keep}
        >
          <Dialog.Title className={clsx("modal-title", hideTitle && "visually-hidden")}>{title}</Dialog.Title>
          {description ? (
            <Dialog.Description className="modal-description">{description}</Dialog.Description>
          ) : (
            <Dialog.Description className="visually-hidden">{title}</Dialog.Description>
          )}
          {children}
          {closeButton && !locked && <ModalClose />}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
