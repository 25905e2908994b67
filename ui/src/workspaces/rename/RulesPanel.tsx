// The panel at the right: presets, the rule pipeline, where the files go, the conflict policy and
// the run button.
import { Play, Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import { desktop } from "../../commands";
import { SegmentedControl } from "../../components/SegmentedControl";
import { Spinner } from "../../components/Spinner";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { keyNames, shortcutLabel } from "../../shell/platform";
import { usePlatform } from "../../shell/usePlatform";
import { InspectorHeader, InspectorSection } from "../shared/controls";
import type { ConflictPolicy, RenameMode } from "./preview";
import { RULE_TYPES } from "./rules";
import { RuleCard } from "./RuleCard";
import type { RenameModel } from "./useRename";
import { blockedReason } from "./useRenameRun";

const POLICY_KEYS: Record<ConflictPolicy, [string, string]> = {
  autoSuffix: ["rename.conflict.auto", "rename.conflict.autoHint"],
  abort: ["rename.conflict.abort", "rename.conflict.abortHint"],
  skip: ["rename.conflict.skip", "rename.conflict.skipHint"],
};

function Presets({ model, t }: { model: RenameModel; t: TranslateFn }) {
  const [open, setOpen] = useState(false);
  const [naming, setNaming] = useState<string | null>(null);
  const save = () => {
    if (naming?.trim()) model.ruleActions.savePreset(naming.trim());
    setNaming(null);
  };
  return (
    <div className="rename-presets">
      <div className="button-row">
        <button type="button" className="button is-small" onClick={() => setOpen(!open)} data-action="presets">
          {t("rename.presets.choose")}
        </button>
        <button
          type="button"
          className="button is-small"
          disabled={model.rules.length === 0}
          onClick={() => setNaming("")}
          data-action="save-preset"
        >
          {t("rename.presets.save")}
        </button>
      </div>
      {naming !== null && (
        <div className="button-row">
          <input
            className="text-input"
            autoFocus
            value={naming}
            placeholder={t("rename.presets.namePlaceholder")}
            onChange={(e) => setNaming(e.target.value)}
            onKeyDown={(e) => (e.key === "Enter" ? save() : e.key === "Escape" ? setNaming(null) : undefined)}
          />
          <button type="button" className="button is-small" onClick={save}>
            {t("rename.presets.confirmSave")}
          </button>
        </div>
      )}
      {open && (
        <div className="menu-content rename-popover" data-testid="preset-menu">
          <div className="menu-label">{t("rename.presets.builtIn")}</div>
          {model.builtInPresets.map((p) => (
            <button
              key={p.id}
              type="button"
              className="menu-item"
              data-preset={p.id}
              onClick={() => {
                model.ruleActions.applyPreset(p);
                setOpen(false);
              }}
            >
              {t(`rename.preset.${p.name}`)}
            </button>
          ))}
          {model.presets.length > 0 && <div className="menu-label">{t("rename.presets.custom")}</div>}
          {model.presets.map((p) => (
            <div key={p.id} className="menu-item rename-preset-row">
              <button
                type="button"
                className="link-button"
                onClick={() => {
                  model.ruleActions.applyPreset(p);
                  setOpen(false);
                }}
              >
                {p.name}
              </button>
              <button
                type="button"
                className="icon-button"
                aria-label={t("rename.presets.delete")}
                onClick={() => model.ruleActions.deletePreset(p.id)}
              >
                <Trash2 size={12} />
              </button>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

function Pipeline({ model, t }: { model: RenameModel; t: TranslateFn }) {
  const [adding, setAdding] = useState(false);
  const { rules } = model;
  if (rules.length === 0) {
    return (
      <div className="rename-rules-empty">
        <p className="field-hint">{t("rename.rulesEmptyHint")}</p>
        {RULE_TYPES.map((type) => (
          <button key={type} type="button" className="rename-rule-type" data-add-rule={type} onClick={() => model.ruleActions.add(type)}>
            <strong>{t(`rename.rule.${type}`)}</strong>
            <span>{t(`rename.rule.${type}.desc`)}</span>
          </button>
        ))}
      </div>
    );
  }
  return (
    <>
      {rules.map((rule, i) => (
        <RuleCard
          key={rule.id}
          rule={rule}
          index={i}
          count={rules.length}
          t={t}
          error={model.summary.ruleErrors[rule.id]}
          update={(patch) => model.ruleActions.update(rule.id, patch)}
          move={(by) => model.ruleActions.move(rule.id, by)}
          remove={() => model.ruleActions.remove(rule.id)}
        />
      ))}
      <div className="rename-add-rule">
        <button type="button" className="button is-small" onClick={() => setAdding(!adding)} data-action="add-rule">
          <Plus size={13} />
          {t("rename.addRule")}
        </button>
        {adding && (
          <div className="menu-content rename-popover">
            {RULE_TYPES.map((type) => (
              <button
                key={type}
                type="button"
                className="menu-item rename-menu-rule"
                data-add-rule={type}
                onClick={() => {
                  model.ruleActions.add(type);
                  setAdding(false);
                }}
              >
                <strong>{t(`rename.rule.${type}`)}</strong>
                <span>{t(`rename.rule.${type}.desc`)}</span>
              </button>
            ))}
          </div>
        )}
      </div>
    </>
  );
}

export function RulesPanel({ model, t }: { model: RenameModel; t: TranslateFn }) {
  const platform = usePlatform();
  const { summary, running } = model;
  const canRun =
    desktop && !running && summary.willRename > 0 && blockedReason(summary, model.policy, model.mode, model.outputDir) === null;
  return (
    <aside className="inspector rename-panel" data-testid="inspector">
      <InspectorHeader
        title={t("inspector.params")}
        resetLabel={t("inspector.reset")}
        resetHint={t("inspector.resetHint")}
        onReset={model.settings.reset}
        disabled={running}
      />
      <div className="inspector-body">
        <InspectorSection
          title={t("rename.rules")}
          hint={model.rules.length > 0 ? t("rename.rulesCount", { count: model.rules.length }) : undefined}
        >
          <Presets model={model} t={t} />
          <Pipeline model={model} t={t} />
        </InspectorSection>
        <InspectorSection title={t("rename.panel.mode")}>
          <SegmentedControl<RenameMode>
            size="small"
            value={model.mode}
            disabled={running}
            ariaLabel={t("rename.panel.mode")}
            onChange={model.settings.setMode}
            options={[
              { value: "inplace", label: t("rename.mode.inplace") },
              { value: "copy", label: t("rename.mode.copy") },
            ]}
          />
          {model.mode === "copy" && (
            <div className="folder-row">
              <span className="folder-path" data-testid="output-folder" title={model.outputDir ?? undefined}>
                {model.outputDir ?? t("compress.panel.noFolder")}
              </span>
              <button type="button" className="button is-small" disabled={running} onClick={() => void model.settings.chooseOutputDir()}>
                {t(model.outputDir ? "compress.panel.changeFolder" : "compress.panel.chooseFolder")}
              </button>
            </div>
          )}
        </InspectorSection>
        <InspectorSection title={t("rename.panel.conflicts")}>
          <SegmentedControl<ConflictPolicy>
            size="small"
            value={model.policy}
            disabled={running}
            ariaLabel={t("rename.panel.conflicts")}
            onChange={model.settings.setPolicy}
            options={(Object.keys(POLICY_KEYS) as ConflictPolicy[]).map((value) => ({ value, label: t(POLICY_KEYS[value][0]) }))}
          />
          <p className="field-hint">{t(POLICY_KEYS[model.policy][1])}</p>
          <p className="field-hint">{desktop ? t("rename.panel.safetyNote") : t("rename.error.desktop")}</p>
        </InspectorSection>
      </div>
      <footer className="inspector-actions">
        <button type="button" className="button is-primary is-wide" disabled={!canRun} onClick={() => void model.run()} data-action="run">
          {running ? <Spinner /> : <Play size={14} />}
          {running
            ? t("rename.running")
            : summary.willRename > 0
              ? t("rename.actionCount", { count: summary.willRename })
              : t("tool.rename.action")}
          <kbd className="shortcut">{shortcutLabel("↵", platform, { names: keyNames(t) })}</kbd>
        </button>
      </footer>
    </aside>
  );
}
