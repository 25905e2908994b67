// The rotate parameters: turns and mirrors for the whole list, writing copies or replacing the
// sources, and the quality; the run button and cancel at the foot.
import { SegmentedControl } from "../../components/SegmentedControl";
import { desktop } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { RunFooter, SaveSection } from "../shared/batch";
import { FieldRow, InspectorSection, ParamsInspector, Slider } from "../shared/controls";
import { isRunnable } from "../shared/items";
import { UNCHANGED, changedRunnable, flipped, isChanged, problem, turned, withTransform, type RotateItem, type Transform } from "./state";
import type { RotateModel } from "./tool";
import { formatPercent } from "../../lib/format";

export function RotateInspector({ model, t }: { model: RotateModel; t: TranslateFn }) {
  const { params, output, running, items } = model;
  const runnable = items.filter(isRunnable);
  const changed = changedRunnable(items);
  const overwrite = params.target === "overwrite";
  const all = (next: (transform: Transform) => Transform) =>
    model.edit((list) => list.map((item: RotateItem) => (item.format === null ? item : withTransform(item, next(item.transform)))));
  const lossless = runnable.length > 0 && runnable.every((item) => item.format === "png" || item.format === "tiff");
  const canRun = desktop && !running && changed > 0 && problem(output, params) === null;
  const actionText = overwrite
    ? changed > 0
      ? t("rotate.action.overwriteCount", { count: changed })
      : t("rotate.action.overwrite")
    : changed > 0
      ? t("rotate.action.saveNewCount", { count: changed })
      : t("tool.rotate.action");
  const batchOff = running || items.length === 0;
  const step = (label: string, action: string, next: (tr: Transform) => Transform) => (
    <button type="button" className="button is-small" disabled={batchOff} data-action={action} onClick={() => all(next)}>
      {label}
    </button>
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
          runningText={t("rotate.running")}
          actionText={actionText}
          onRun={() => void model.run()}
          onCancel={model.cancel}
        />
      }
    >
      <InspectorSection title={t("rotate.group.batch")}>
        <FieldRow
          label={t("rotate.panel.rotateAll")}
          value={t("rotate.panel.modifiedRatio", { modified: changed, total: runnable.length })}
        >
          <div className="rotate-steps">
            {step(t("rotate.btn.left90"), "rotate-all-left", (tr) => turned(tr, -90))}
            {step(t("rotate.btn.right90"), "rotate-all-right", (tr) => turned(tr, 90))}
            {step(t("rotate.btn.half"), "rotate-all-half", (tr) => turned(tr, 180))}
          </div>
        </FieldRow>
        <FieldRow label={t("rotate.panel.flipAll")}>
          <div className="rotate-steps">
            {step(t("rotate.btn.flipH"), "flip-all-h", (tr) => flipped(tr, "h"))}
            {step(t("rotate.btn.flipV"), "flip-all-v", (tr) => flipped(tr, "v"))}
          </div>
        </FieldRow>
        <p className="field-hint">{t("rotate.panel.batchHint")}</p>
        <button
          type="button"
          className="button is-small"
          data-action="reset-all"
          disabled={running || !items.some(isChanged)}
          onClick={() => all(() => UNCHANGED)}
        >
          {t("rotate.btn.resetAll")}
        </button>
      </InspectorSection>
      <SaveSection
        model={model}
        t={t}
        id="rotate"
        title={t("rotate.group.save")}
        placeholder={t("rotate.panel.suffixPlaceholder")}
        suffixRequired
        hidden={overwrite}
        lead={
          <FieldRow label={t("rotate.panel.saveTarget")}>
            <SegmentedControl
              size="small"
              id="rotate-target"
              ariaLabel={t("rotate.panel.saveTarget")}
              value={params.target}
              disabled={running}
              onChange={(target) => model.setParams({ target })}
              options={[
                { value: "new", label: t("rotate.panel.saveNew") },
                { value: "overwrite", label: t("rotate.panel.saveOverwrite") },
              ]}
            />
          </FieldRow>
        }
      >
        {overwrite && (
          <p className="field-hint is-warning" data-testid="overwrite-warning">
            {t("rotate.panel.overwriteWarn")}
          </p>
        )}
        {overwrite && runnable.some((item) => item.format === "heic" || item.format === "tiff") && (
          <p className="field-hint">{t("rotate.panel.overwriteFormatNote")}</p>
        )}
      </SaveSection>
      <InspectorSection title={t("rotate.group.quality")}>
        <FieldRow
          label={t("convert.panel.quality")}
          htmlFor="rotate-quality"
          value={lossless ? t("convert.panel.lossless") : formatPercent(params.quality)}
        >
          <div className={lossless ? "is-dimmed" : undefined}>
            <Slider
              id="rotate-quality"
              label={t("convert.panel.quality")}
              value={params.quality}
              min={10}
              max={100}
              step={1}
              disabled={running || lossless}
              onChange={(quality) => model.setParams({ quality })}
            />
          </div>
        </FieldRow>
        <p className="field-hint">{t(lossless ? "convert.panel.losslessHint" : "rotate.panel.qualityHint")}</p>
      </InspectorSection>
      <p className="field-hint">{t("convert.panel.metadataNote")}</p>
      {!desktop && <p className="field-hint is-warning">{t("rotate.error.desktop")}</p>}
    </ParamsInspector>
  );
}
