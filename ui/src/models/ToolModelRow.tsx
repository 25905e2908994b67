// A model tool's inspector pieces: the row naming its model (ready, or a download button) and the
// button that opens the download prompt in place of the run button while the model is missing.
import type { ComponentProps } from "react";
import { desktop } from "../commands";
import type { ModelStatus } from "../commands/types";
import { Tip } from "../components/Tip";
import type { TranslateFn } from "../i18n/I18nProvider";
import { RunFooter } from "../workspaces/shared/batch/SaveSection";
import { InspectorSection } from "../workspaces/shared/controls";

export function DownloadModelButton({
  label,
  onClick,
  wide = false,
  disabled = false,
}: {
  label: string;
  onClick: () => void;
  wide?: boolean;
  disabled?: boolean;
}) {
  return (
    <button
      type="button"
      className={wide ? "button is-primary is-wide" : "button is-small"}
      disabled={disabled}
      onClick={onClick}
      data-action="download-model"
    >
      {label}
    </button>
  );
}

// The inspector's foot while the model is missing.
export function DownloadModelFooter(props: { label: string; onClick: () => void; disabled?: boolean }) {
  return (
    <footer className="inspector-actions">
      <DownloadModelButton {...props} wide />
    </footer>
  );
}

// A model tool's inspector foot: its run button once the model is there, else the download button.
export function ModelRunFooter({
  ready,
  onDownload,
  ...run
}: ComponentProps<typeof RunFooter> & { ready: boolean; onDownload: () => void }) {
  return ready ? (
    <RunFooter {...run} />
  ) : (
    <DownloadModelFooter label={run.t("models.downloadModel")} disabled={!desktop} onClick={onDownload} />
  );
}

// `optional`: the current settings do without the model, so a missing one is not offered.
export function ToolModelRow({
  entry,
  t,
  disabled,
  onDownload,
  optional = false,
}: {
  entry: ModelStatus;
  t: TranslateFn;
  disabled: boolean;
  onDownload: () => void;
  optional?: boolean;
}) {
  return (
    <InspectorSection title={t("upscale.panel.model")}>
      <div className="field-row-inline" data-testid="model-row">
        <Tip label={entry.name}>
          <span className="model-name">{entry.name}</span>
        </Tip>
        {entry.installed ? (
          <span className="badge is-success">{t("upscale.panel.modelReady")}</span>
        ) : optional ? (
          <span className="badge">{t("whiteBg.panel.modelOptional")}</span>
        ) : (
          <button type="button" className="button is-small" disabled={disabled} onClick={onDownload} data-action="download-model">
            {t("settings.models.download")}
          </button>
        )}
      </div>
    </InspectorSection>
  );
}
