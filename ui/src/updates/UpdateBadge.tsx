// The rail's badge while an update is known: new, downloading, or ready to restart.
import { ArrowDownToLine, RefreshCw, Sparkles } from "lucide-react";
import clsx from "clsx";
import { useI18n } from "../i18n/I18nProvider";
import { Tip } from "../components/Tip";
import { formatPercent } from "../lib/format";
import { shownPercent, useUpdates } from "./UpdateProvider";

export function UpdateBadge({ collapsed }: { collapsed: boolean }) {
  const { t } = useI18n();
  const updates = useUpdates();
  if (!updates.hasAvailableUpdate || !updates.updateInfo) return null;
  const version = updates.updateInfo.version;
  const percent = formatPercent(shownPercent(updates.percent));
  const downloading = updates.status === "downloading";
  const ready = updates.status === "ready" || updates.status === "installing";
  const label = downloading ? t("update.rail.downloading") : ready ? t("update.rail.ready") : t("update.rail.available");
  const tooltip = downloading
    ? t("update.rail.tooltipDownloading", { version, percent })
    : ready
      ? t("update.rail.tooltipReady", { version })
      : t("update.rail.tooltipAvailable", { version });
  const Icon = downloading ? ArrowDownToLine : ready ? RefreshCw : Sparkles;
  return (
    <Tip label={tooltip} side="right" disabled={!collapsed}>
      <button
        type="button"
        id="update-badge"
        className={clsx("rail-item", "update-badge", ready && "is-ready")}
        aria-label={tooltip}
        onClick={() => updates.openUpdateDialog()}
      >
        <span className="rail-icon">
          <Icon size={18} />
        </span>
        <span className="rail-label">{label}</span>
        <span className="update-badge-end">{downloading ? percent : ready ? <span className="dot" /> : `v${version}`}</span>
      </button>
    </Tip>
  );
}
