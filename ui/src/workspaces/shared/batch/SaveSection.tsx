// The save group of a batch inspector: the location, the chosen folder, the suffix switch and
// its text with the hint; and the run button with its cancel at the inspector's foot.
import { Play } from "lucide-react";
import type { ReactNode } from "react";
import { SegmentedControl } from "../../../components/SegmentedControl";
import { Spinner } from "../../../components/Spinner";
import { Tip } from "../../../components/Tip";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { baseName, sanitizeSuffix } from "../../../lib/paths";
import { keyNames, shortcutLabel } from "../../../shell/platform";
import { usePlatform } from "../../../shell/usePlatform";
import { FieldRow, InspectorSection, Switch, TextInput } from "../controls";
import type { OutputSettings, SaveMode } from "../naming";

export interface SaveModel {
  output: OutputSettings;
  running: boolean;
  setSaveMode: (mode: SaveMode) => void;
  setSuffix: (text: string) => void;
  setSuffixEnabled: (on: boolean) => void;
  chooseOutputDir: () => Promise<void>;
}

/**
 * `suffixRequired`: next to the source a suffix always applies and must not be empty (compress,
 * rotate); otherwise the switch alone decides (convert). `lead` comes first in the group and
 * `children` last; `hidden` leaves the save controls out (a tool writing in place).
 * `folderButton`: the folder row is one button named after the chosen folder, outlined as an
 * error while none is chosen.
 */
export function SaveSection({
  model,
  t,
  id,
  title,
  placeholder,
  suffixRequired,
  lead,
  hidden,
  folderButton,
  children,
}: {
  model: SaveModel;
  t: TranslateFn;
  id: string;
  title: string;
  placeholder: string;
  suffixRequired: boolean;
  lead?: ReactNode;
  hidden?: boolean;
  folderButton?: boolean;
  children?: ReactNode;
}) {
  const { output, running } = model;
  const original = output.saveMode === "original";
  const required = suffixRequired && original;
  const cleaned = sanitizeSuffix(output.suffix);
  const suffixMissing = required && cleaned.trim() === "";
  const applies = required || output.suffixEnabled;
  const hint = suffixMissing
    ? t("compress.panel.suffixHint")
    : applies && cleaned !== ""
      ? t("compress.panel.suffixHintOn", { suffix: cleaned })
      : t("compress.panel.suffixHintOff");
  if (hidden)
    return (
      <InspectorSection title={title}>
        {lead}
        {children}
      </InspectorSection>
    );
  return (
    <InspectorSection title={title}>
      {lead}
      <FieldRow label={t("compress.panel.save")}>
        <SegmentedControl
          size="small"
          value={output.saveMode}
          disabled={running}
          id={`${id}-save`}
          ariaLabel={t("compress.panel.save")}
          onChange={model.setSaveMode}
          options={[
            { value: "original", label: t("compress.panel.saveOriginal") },
            { value: "custom", label: t("compress.panel.saveCustom") },
          ]}
        />
      </FieldRow>
      {!original && <FolderRow model={model} t={t} named={folderButton} />}
      <div className="field-row-inline">
        <label htmlFor={`${id}-suffix-switch`}>{t("compress.panel.suffix")}</label>
        {required ? (
          <span className="badge" data-testid="suffix-required">
            {t("compress.panel.suffixRequired")}
          </span>
        ) : (
          <Switch
            id={`${id}-suffix-switch`}
            label={t("compress.panel.suffix")}
            checked={output.suffixEnabled}
            disabled={running}
            onChange={model.setSuffixEnabled}
          />
        )}
      </div>
      {applies && (
        <TextInput
          id={`${id}-suffix`}
          label={t("compress.panel.suffix")}
          value={output.suffix}
          placeholder={placeholder}
          disabled={running}
          invalid={suffixMissing}
          onChange={model.setSuffix}
        />
      )}
      <p className={suffixMissing ? "field-hint is-error" : "field-hint"} data-testid="suffix-hint">
        {hint}
      </p>
      {children}
    </InspectorSection>
  );
}

/**
 * The chosen output folder (or that none is) with the button that chooses it; `named`: one
 * button named after the folder, outlined as an error while none is chosen.
 */
export function FolderRow({
  model,
  t,
  named,
}: {
  model: Pick<SaveModel, "running" | "chooseOutputDir"> & { output: Pick<OutputSettings, "outputDir"> };
  t: TranslateFn;
  named?: boolean;
}) {
  const { outputDir } = model.output;
  if (named) {
    return (
      <div className="folder-row" data-testid="folder-row">
        <Tip label={outputDir ?? t("compress.panel.noFolder")}>
          <button
            type="button"
            className={outputDir ? "button is-small is-wide" : "button is-small is-wide is-invalid"}
            disabled={model.running}
            onClick={() => void model.chooseOutputDir()}
            data-action="choose-folder"
          >
            {outputDir ? baseName(outputDir) : t("compress.panel.chooseFolder")}
          </button>
        </Tip>
      </div>
    );
  }
  return (
    <div className="folder-row" data-testid="folder-row">
      <Tip label={outputDir ?? t("compress.panel.noFolder")}>
        <span className={outputDir ? "folder-path" : "folder-path is-empty"} title={outputDir ?? undefined}>
          {outputDir ?? t("compress.panel.noFolder")}
        </span>
      </Tip>
      <button
        type="button"
        className="button is-small"
        disabled={model.running}
        onClick={() => void model.chooseOutputDir()}
        data-action="choose-folder"
      >
        {outputDir ? t("compress.panel.changeFolder") : t("compress.panel.chooseFolder")}
      </button>
    </div>
  );
}

/**
 * The run button, or while running a disabled button with `runningText` beside Cancel; with
 * `cancelTexts` the run button is replaced by one cancel button alone, and its shortcut hint is
 * shown only while it can run.
 */
export function RunFooter({
  t,
  running,
  cancelling,
  canRun,
  runningText,
  actionText,
  onRun,
  onCancel,
  cancelTexts,
  actionTitle,
}: {
  t: TranslateFn;
  running: boolean;
  cancelling: boolean;
  canRun: boolean;
  runningText: string;
  actionText: string;
  onRun: () => void;
  onCancel: () => void;
  cancelTexts?: { cancel: string; cancelling: string };
  actionTitle?: string; // the run button's tooltip
}) {
  const platform = usePlatform();
  return (
    <footer className="inspector-actions">
      {running && cancelTexts ? (
        <button type="button" className="button is-wide" disabled={cancelling} onClick={onCancel} data-action="cancel">
          <Spinner />
          {cancelling ? cancelTexts.cancelling : cancelTexts.cancel}
        </button>
      ) : running ? (
        <div className="button-row is-stretched">
          <button type="button" className="button is-primary" disabled data-action="running">
            <Spinner />
            {cancelling ? t("batch.cancelling") : runningText}
          </button>
          <button type="button" className="button" disabled={cancelling} onClick={onCancel} data-action="cancel">
            {t("settings.models.cancel")}
          </button>
        </div>
      ) : (
        <button
          type="button"
          className="button is-primary is-wide"
          disabled={!canRun}
          onClick={onRun}
          data-action="run"
          title={actionTitle}
        >
          <Play size={14} />
          {actionText}
          {(canRun || !cancelTexts) && <kbd className="shortcut">{shortcutLabel("↵", platform, { names: keyNames(t) })}</kbd>}
        </button>
      )}
    </footer>
  );
}
