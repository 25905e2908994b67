// Shown over the workspace while files are dragged onto the window.
import { Upload } from "lucide-react";

export function DropOverlay({ visible, title, formats }: { visible: boolean; title: string; formats: string }) {
  if (!visible) return null;
  return (
    <div className="drop-overlay" data-testid="drop-overlay">
      <div className="drop-overlay-card">
        <Upload size={28} />
        <strong>{title}</strong>
        <span>{formats}</span>
      </div>
    </div>
  );
}
