// The mark beside an item's name when its last run reported warnings; the text is its tooltip.
import { AlertTriangle } from "lucide-react";
import { Tip } from "../../components/Tip";

export function WarningMark({ text }: { text: string }) {
  if (text === "") return null;
  return (
    <Tip lazy label={text}>
      <span className="warning-mark" data-testid="warning-mark" data-warnings={text} aria-label={text} role="img">
        <AlertTriangle size={12} />
      </span>
    </Tip>
  );
}
