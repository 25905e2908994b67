// The risk badges of a report: GPS in the warning colour with a pin, the thumbnail in amber.
import { MapPin } from "lucide-react";
import clsx from "clsx";
import type { TranslateFn } from "../../i18n/I18nProvider";
import type { RiskFlag } from "./state";

export function RiskBadges({ flags, t, limit }: { flags: readonly RiskFlag[]; t: TranslateFn; limit?: number }) {
  const shown = limit === undefined ? flags : flags.slice(0, limit);
  const more = flags.length - shown.length;
  return (
    <span className="risk-badges" data-testid="risk-badges">
      {shown.map((flag) => (
        <span key={flag} className={clsx("badge", "risk-badge", `is-risk-${flag}`)} data-risk={flag}>
          {flag === "gps" && <MapPin size={11} />}
          {t(`exif.risk.${flag}`)}
        </span>
      ))}
      {more > 0 && <span className="badge risk-badge is-more">+{more}</span>}
    </span>
  );
}
