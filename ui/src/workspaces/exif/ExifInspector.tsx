// The cleaning settings: scope, what to preserve, where to save; the run button and cancel.
import { Play } from "lucide-react";
import { Tip } from "../../components/Tip";
import { SegmentedControl } from "../../components/SegmentedControl";
import { Spinner } from "../../components/Spinner";
import { desktop } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { sanitizeSuffix } from "../../lib/paths";
import { shortcutLabel } from "../../shell/platform";
import { usePlatform } from "../../shell/usePlatform";
import { FieldRow, InspectorHeader, InspectorSection, Switch, TextInput } from "../shared/controls";
import { outputProblem, suffixApplies } from "../shared/naming";
import { isCleanable } from "./state";
import type { ExifModel } from "./tool";

export function ExifInspector({ model, t }: { model: ExifModel & { inspecting: boolean }; t: TranslateFn }) {
  const platform = usePlatform();
  const { output, params, running } = model;
  const overwrite = params.saveTarget === "overwrite";
  const original = output.saveMode === "original";
  const cleanedSuffix = sanitizeSuffix(output.suffix);
  const suffixMissing = !overwrite && original && cleanedSuffix.trim() === "";
  const hint = suffixMissing ? t("compress.panel.suffixHint")
    : suffixApplies(output) && cleanedSuffix !== "" ? t("compress.panel.suffixHintOn", { suffix: cleanedSuffix })
    : t("compress.panel.suffixHintOff");
  const cleanable = model.items.filter((item) => isCleanable(item, params.mode)).length;
  const canRun = desktop && !model.busy && !model.inspecting && cleanable > 0 && (overwrite || outputProblem(output) === null);

  return (
    <aside className="inspector" data-testid="inspector">
      <InspectorHeader title={t("inspector.params")} resetLabel={t("inspector.reset")} resetHint={t("inspector.resetHint")}
        onReset={model.reset} disabled={running} />
      <div className="inspector-body">
        <InspectorSection title={t("exif.panel.scopeTitle")}
          hint={t(params.mode === "all" ? "exif.panel.modeAllHint" : "exif.panel.modeGpsOnlyHint")}>
          <SegmentedControl size="small" value={params.mode} disabled={running} id="exif-mode" ariaLabel={t("exif.panel.scopeTitle")}
            onChange={(mode) => model.setParams({ mode })}
            options={[{ value: "all", label: t("exif.panel.modeAll") }, { value: "gpsOnly", label: t("exif.panel.modeGpsOnly") }]} />
        </InspectorSection>
        <InspectorSection title={t("exif.panel.preserveTitle")}>
          <div className="field-row-inline">
            <label htmlFor="exif-keep-icc">{t("exif.panel.keepIcc")}</label>
            <Switch id="exif-keep-icc" label={t("exif.panel.keepIcc")} checked={params.keepIcc} disabled={running}
              onChange={(keepIcc) => model.setParams({ keepIcc })} />
          </div>
          {params.mode === "all" && (
            <div className="field-row-inline">
              <label htmlFor="exif-keep-orientation">{t("exif.panel.keepOrientation")}</label>
              <Switch id="exif-keep-orientation" label={t("exif.panel.keepOrientation")} checked={params.keepOrientation}
                disabled={running} onChange={(keepOrientation) => model.setParams({ keepOrientation })} />
            </div>
          )}
          {params.mode === "all" && params.keepOrientation && (
            <SegmentedControl size="small" value={params.orientationPolicy} disabled={running} id="exif-orientation"
              ariaLabel={t("exif.panel.keepOrientation")} onChange={(orientationPolicy) => model.setParams({ orientationPolicy })}
              options={[{ value: "keepMinimalTag", label: t("exif.panel.orientMinimal") }, { value: "bakePixels", label: t("exif.panel.orientBake") }]} />
          )}
        </InspectorSection>
        <InspectorSection title={t("compress.group.save")}>
          <FieldRow label={t("exif.panel.saveTarget")}>
            <SegmentedControl size="small" value={params.saveTarget} disabled={running} id="exif-target"
              ariaLabel={t("exif.panel.saveTarget")} onChange={(saveTarget) => model.setParams({ saveTarget })}
              options={[{ value: "new", label: t("exif.panel.saveNew") }, { value: "overwrite", label: t("exif.panel.saveOverwrite") }]} />
          </FieldRow>
          {overwrite ? <p className="field-hint is-warning" data-testid="overwrite-warning">{t("exif.panel.overwriteWarning")}</p> : (
            <>
              <FieldRow label={t("compress.panel.save")}>
                <SegmentedControl size="small" value={output.saveMode} disabled={running} id="exif-save" ariaLabel={t("compress.panel.save")}
                  onChange={model.setSaveMode}
                  options={[{ value: "original", label: t("compress.panel.saveOriginal") }, { value: "custom", label: t("compress.panel.saveCustom") }]} />
              </FieldRow>
              {!original && (
                <div className="folder-row" data-testid="folder-row">
                  <Tip label={output.outputDir ?? t("compress.panel.noFolder")}>
                    <span className={output.outputDir ? "folder-path" : "folder-path is-empty"}>{output.outputDir ?? t("compress.panel.noFolder")}</span>
                  </Tip>
                  <button type="button" className="button is-small" disabled={running} onClick={() => void model.chooseOutputDir()}
                    data-action="choose-folder">{output.outputDir ? t("compress.panel.changeFolder") : t("compress.panel.chooseFolder")}</button>
                </div>
              )}
              <div className="field-row-inline">
                <label htmlFor="exif-suffix-switch">{t("compress.panel.suffix")}</label>
                {original ? <span className="badge">{t("compress.panel.suffixRequired")}</span>
                  : <Switch id="exif-suffix-switch" label={t("compress.panel.suffix")} checked={output.suffixEnabled}
                      disabled={running} onChange={model.setSuffixEnabled} />}
              </div>
              {(original || output.suffixEnabled) && (
                <TextInput id="exif-suffix" label={t("compress.panel.suffix")} value={output.suffix} placeholder="-clean"
                  disabled={running} invalid={suffixMissing} onChange={model.setSuffix} />
              )}
              <p className={suffixMissing ? "field-hint is-error" : "field-hint"}>{hint}</p>
            </>
          )}
        </InspectorSection>
        {!desktop && <p className="field-hint">{t("exif.desktopOnly")}</p>}
        {desktop && model.items.length > 0 && cleanable === 0 && !model.loading && !model.inspecting && (
          <p className="field-hint" data-testid="all-clean">{t("exif.panel.allClean")}</p>
        )}
      </div>
      <footer className="inspector-actions">
        {running ? (
          <button type="button" className="button is-wide" disabled={model.cancelling} onClick={model.cancel} data-action="cancel">
            <Spinner />{model.cancelling ? t("batch.cancelling") : t("settings.models.cancel")}
          </button>
        ) : (
          <button type="button" className="button is-primary is-wide" disabled={!canRun} onClick={() => void model.run()} data-action="run">
            <Play size={14} />{cleanable > 0 ? t("exif.panel.runCount", { count: cleanable }) : t("tool.exif.label")}
            {canRun && <kbd className="shortcut">{shortcutLabel("↵", platform)}</kbd>}
          </button>
        )}
      </footer>
    </aside>
  );
}
