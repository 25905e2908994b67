// The tile that ends the rail and the grid: one more way to add images.
import { ImagePlus } from "lucide-react";

export function AddTile({ label, disabled, onAdd, className }: { label: string; disabled: boolean; onAdd: () => void; className?: string }) {
  return (
    <button type="button" className={`add-tile ${className ?? ""}`} disabled={disabled} onClick={onAdd} data-action="add-tile">
      <ImagePlus size={20} />
      <span>{label}</span>
    </button>
  );
}
