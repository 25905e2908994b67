// The empty state of a batch workspace: what the tool does and the ways to bring files in.
import { FolderOpen, ImagePlus } from "lucide-react";
import type { LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { desktop } from "../../commands";

export function IntakePanel({
  icon: Icon,
  title,
  hint,
  filesLabel,
  folderLabel,
  formats,
  desktopHint,
  busy,
  onFiles,
  onFolder,
  notice,
  children,
}: {
  icon: LucideIcon;
  title: string;
  hint: string;
  filesLabel: string;
  folderLabel?: string;
  formats: string;
  desktopHint?: string;
  busy: boolean;
  onFiles: () => void;
  onFolder?: () => void;
  notice?: ReactNode; // what the tool needs before it can work, under the formats
  children?: ReactNode; // a tool's own way in, after the two buttons
}) {
  return (
    <div className="intake-panel">
      <div className="intake-illustration" aria-hidden="true">
        <Icon size={34} />
      </div>
      <h2>{title}</h2>
      <p>{hint}</p>
      <div className="button-row">
        <button type="button" className="button is-primary" disabled={busy} onClick={onFiles} data-action="pick-files">
          <ImagePlus size={15} />
          {filesLabel}
        </button>
        {onFolder && folderLabel && (
          <button type="button" className="button" disabled={busy} onClick={onFolder} data-action="pick-folder">
            <FolderOpen size={15} />
            {folderLabel}
          </button>
        )}
        {children}
      </div>
      <p className="intake-formats">
        {formats}
        {!desktop && desktopHint ? ` · ${desktopHint}` : ""}
      </p>
      {notice && (
        <p className="intake-notice" data-testid="intake-notice">
          {notice}
        </p>
      )}
    </div>
  );
}
