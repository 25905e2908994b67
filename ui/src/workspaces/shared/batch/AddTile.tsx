// The tile that ends the rail and the grid of a batch workspace: one more way to add images.
import { ImagePlus } from "lucide-react";

/** A dashed tile with the tool's "Add images" label; disabled while a run is going on. */
export function AddTile({
  label,
  disabled,
  onAdd,
  className,
}: {
  label: string;
  disabled: boolean;
  onAdd: () => void;
  className?: string;
}) {
  return (
    <button type="button" className={`add-tile ${className ?? ""}`} disabled={disabled} onClick={onAdd} data-action="add-tile">
      <ImagePlus size={20} />
      <span>{label}</span>
    </button>
  );
}
