// The quick preview of one row: old and new name, the picture, its size and where it came from.
import { Modal } from "../../components/Modal";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes } from "../../lib/format";
import type { RenameItem } from "./items";

export function QuickPreview({
  item,
  newName,
  t,
  onClose,
}: {
  item: RenameItem | null;
  newName: string;
  t: TranslateFn;
  onClose: () => void;
}) {
  if (!item) return null;
  const size = item.width > 0 && item.height > 0 ? `${item.width} × ${item.height}` : "—";
  const origin = item.takenDate ? `${t("rename.meta.taken")} ${item.takenDate}` : item.parentFolder;
  return (
    <Modal open onOpenChange={(open) => !open && onClose()} title={t("rename.quickPreview")} className="rename-quick-preview">
      <p className="rename-name">
        {item.name} → {newName}
      </p>
      {item.src && <img src={item.src} alt="" className="rename-quick-image" />}
      <p className="field-hint">
        {size} · {formatBytes(item.sizeBytes)}
      </p>
      <p className="field-hint">{[origin, item.cameraModel].filter(Boolean).join(" · ")}</p>
    </Modal>
  );
}
