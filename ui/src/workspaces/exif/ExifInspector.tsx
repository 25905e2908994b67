// The cleaning settings: scope, what to preserve, where to save; the run button and cancel.
import { SegmentedControl } from "../../components/SegmentedControl";
import { desktop } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { FieldRow, InspectorSection, ParamsInspector, Switch } from "../shared/controls";
import { RunFooter, SaveSection } from "../shared/batch";
import { outputProblem } from "../shared/naming";
import { isCleanable } from "./state";
import type { ExifModel } from "./tool";

export function ExifInspector({ model, t }: { model: ExifModel & { inspecting: boolean }; t: TranslateFn }) {
  const { output, params, running } = model;
  const overwrite = params.saveTarget === "overwrite";
  const cleanable = model.items.filter((item) => isCleanable(item, params.mode)).length;
  const canRun = desktop && !model.busy && !model.inspecting && cleanable > 0 && (overwrite || outputProblem(output) === null);
  const target = (
    <FieldRow label={t("rotate.panel.saveTarget")}>
      <SegmentedControl
        size="small"
        value={params.saveTarget}
        disabled={running}
        id="exif-target"
        ariaLabel={t("rotate.panel.saveTarget")}
        onChange={(saveTarget) => model.setParams({ saveTarget })}
        options={[
          { value: "new", label: t("rotate.panel.saveNew") },
          { value: "overwrite", label: t("rotate.panel.saveOverwrite") },
        ]}
      />
    </FieldRow>
  );

  return (
    <ParamsInspector
      t={t}
      onReset={model.reset}
      disabled={running}
      footer={
        <RunFooter
          t={t}
          running={running}
          cancelling={model.cancelling}
          canRun={canRun}
          runningText={t("exif.status.cleaning")}
          actionText={cleanable > 0 ? t("exif.panel.runCount", { count: cleanable }) : t("exif.panel.run")}
          onRun={() => void model.run()}
          onCancel={model.cancel}
          cancelTexts={{ cancel: t("exif.panel.cancel"), cancelling: t("exif.panel.cancelling") }}
        />
      }
    >
      <InspectorSection
        title={t("exif.panel.scopeTitle")}
        hint={t(params.mode === "all" ? "exif.panel.modeAllHint" : "exif.panel.modeGpsOnlyHint")}
      >
        <SegmentedControl
          size="small"
          value={params.mode}
          disabled={running}
          id="exif-mode"
          ariaLabel={t("exif.panel.scopeTitle")}
          onChange={(mode) => model.setParams({ mode })}
          options={[
            { value: "all", label: t("exif.panel.modeAll") },
            { value: "gpsOnly", label: t("exif.panel.modeGpsOnly") },
          ]}
        />
      </InspectorSection>
      <InspectorSection title={t("exif.panel.preserveTitle")}>
        <div className="field-row-inline">
          <label htmlFor="exif-keep-icc">{t("exif.panel.keepIcc")}</label>
          <Switch
            id="exif-keep-icc"
            label={t("exif.panel.keepIcc")}
            checked={params.keepIcc}
            disabled={running}
            onChange={(keepIcc) => model.setParams({ keepIcc })}
          />
        </div>
        <p className="field-hint">{t("exif.panel.keepIccHint")}</p>
        {params.mode === "all" && (
          <div className="field-row-inline">
            <label htmlFor="exif-keep-orientation">{t("exif.panel.keepOrientation")}</label>
            <Switch
              id="exif-keep-orientation"
              label={t("exif.panel.keepOrientation")}
              checked={params.keepOrientation}
              disabled={running}
              onChange={(keepOrientation) => model.setParams({ keepOrientation })}
            />
          </div>
        )}
        {params.mode === "all" && <p className="field-hint">{t("exif.panel.keepOrientationHint")}</p>}
        {params.mode === "all" && params.keepOrientation && (
          <SegmentedControl
            size="small"
            value={params.orientationPolicy}
            disabled={running}
            id="exif-orientation"
            ariaLabel={t("exif.panel.keepOrientation")}
            onChange={(orientationPolicy) => model.setParams({ orientationPolicy })}
            options={[
              { value: "keepMinimalTag", label: t("exif.panel.orientMinimal") },
              { value: "bakePixels", label: t("exif.panel.orientBake") },
            ]}
          />
        )}
        {params.mode === "all" && params.keepOrientation && (
          <p className="field-hint" data-testid="orientation-hint">
            {t(params.orientationPolicy === "bakePixels" ? "exif.panel.orientBakeHint" : "exif.panel.orientMinimalHint")}
          </p>
        )}
      </InspectorSection>
      <SaveSection
        model={model}
        t={t}
        id="exif"
        title={t("compress.group.save")}
        placeholder="-clean"
        suffixRequired
        lead={target}
        hidden={overwrite}
        folderButton
      >
        {overwrite && (
          <p className="field-hint is-warning" data-testid="overwrite-warning">
            {t("exif.panel.overwriteWarning")}
          </p>
        )}
      </SaveSection>
      {!desktop && <p className="field-hint">{t("exif.desktopOnly")}</p>}
      {desktop && model.items.length > 0 && cleanable === 0 && !model.loading && !model.inspecting && (
        <p className="field-hint" data-testid="all-clean">
          {t("exif.panel.allClean")}
        </p>
      )}
    </ParamsInspector>
  );
}
