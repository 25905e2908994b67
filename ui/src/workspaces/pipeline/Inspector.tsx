// The floating inspector: the selected step's settings, or the output and naming settings.
import { X } from "lucide-react";
import { desktop } from "../../commands";
import { Select } from "../../components/Select";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { Switch, TextInput } from "../shared/controls";
import { pickFolder } from "../shared/intake";
import { Choice, NumberField, Range, Row, SwatchField } from "./fields";
import { OUTPUT_DEFAULTS, TARGET_SIZE_RANGE, TEMPLATE_TOKENS, exampleName, targetSizeOf, type OutputFormat, type SaveMode } from "./output";
import { StepFields } from "./StepInspector";
import type { Size } from "./steps";
import type { PipelineModel } from "./usePipeline";

const MATTE_SWATCHES = ["#FFFFFF", "#000000", "#F5F5F5"];
const FORMATS: readonly OutputFormat[] = ["original", "jpeg", "png", "pngLossy", "webp"];

export function Inspector({ model, t, finalSize }: { model: PipelineModel; t: TranslateFn; finalSize: Size | null }) {
  const { selection, running } = model;
  const step = selection?.kind === "step" ? model.steps.find((s) => s.id === selection.id) : undefined;
  if (!selection || (selection.kind === "step" && !step)) return null;
  const first = model.items.find((item) => item.width > 0 && item.height > 0);
  const reference = first ? Math.min(first.width, first.height) : 1000;
  const title = step ? t(`pipeline.step.${step.type}`) : t("pipeline.steps.output");
  const reset = () => (step ? model.chain.reset(step.id) : model.setOutput(OUTPUT_DEFAULTS));
  return (
    <aside className="inspector pipeline-inspector" data-testid="pipeline-inspector" data-for={step ? step.type : "output"}>
      <header className="inspector-header">
        <h2>{title}</h2>
        <button type="button" className="button is-small" disabled={running} data-action="reset-step" onClick={reset}>
          {t("pipeline.inspector.resetStep")}
        </button>
        {step && (
          <Switch
            checked={step.enabled}
            disabled={running}
            label={t("pipeline.inspector.stepEnabled")}
            onChange={(enabled) => model.chain.update(step.id, { enabled })}
          />
        )}
        <button
          type="button"
          className="icon-button"
          aria-label={t("common.close")}
          data-action="close-inspector"
          onClick={() => model.setSelection(null)}
        >
          <X size={15} />
        </button>
      </header>
      <div className="inspector-body">
        {step ? (
          <StepFields
            step={step}
            t={t}
            disabled={running}
            reference={reference}
            onChange={(change) => model.chain.update(step.id, change)}
          />
        ) : (
          <OutputFields model={model} t={t} finalSize={finalSize} />
        )}
      </div>
    </aside>
  );
}

function OutputFields({ model, t, finalSize }: { model: PipelineModel; t: TranslateFn; finalSize: Size | null }) {
  const { output: o, running: off, setOutput } = model;
  const p = (key: string) => t(`pipeline.output.${key}`);
  const lossless = o.format === "png";
  const first = model.items[0];
  const chooseDir = async () => {
    const dir = await pickFolder(t("dialog.outputTitle")).catch(() => null);
    if (dir) setOutput({ customDir: dir });
  };
  return (
    <>
      <Row label={p("format")}>
        <Select
          id="pipeline-format"
          ariaLabel={p("format")}
          value={o.format}
          disabled={off}
          onChange={(format) => setOutput({ format })}
          options={FORMATS.map((value) => ({ value, label: p(`format.${value}`) }))}
        />
      </Row>
      {!lossless && (
        <>
          <Range
            label={p("quality")}
            min={10}
            max={100}
            value={o.quality}
            disabled={off || o.targetSizeKb !== null}
            onChange={(quality) => setOutput({ quality })}
          />
          <Row label={p("targetSize")}>
            <input
              key={o.targetSizeKb ?? "none"}
              type="number"
              className="text-input"
              aria-label={p("targetSize")}
              placeholder={p("targetSizePlaceholder")}
              defaultValue={o.targetSizeKb ?? ""}
              min={TARGET_SIZE_RANGE.min}
              max={TARGET_SIZE_RANGE.max}
              disabled={off}
              onBlur={(event) => setOutput({ targetSizeKb: targetSizeOf(event.target.value) })}
            />
            <p className="field-hint">{p("targetSizeHint")}</p>
          </Row>
        </>
      )}
      {(o.format === "jpeg" || o.format === "original") && (
        <SwatchField
          label={p("background")}
          value={o.background}
          swatches={MATTE_SWATCHES}
          disabled={off}
          testId="matte-colors"
          onChange={(background) => setOutput({ background })}
        />
      )}
      <Row label={p("keepMetadata")}>
        <Switch
          checked={o.keepMetadata}
          disabled={off}
          label={p("keepMetadata")}
          onChange={(keepMetadata) => setOutput({ keepMetadata })}
        />
      </Row>
      <Choice<SaveMode>
        label={p("saveMode")}
        id="pipeline-save-mode"
        value={o.saveMode}
        disabled={off}
        onChange={(saveMode) => setOutput({ saveMode })}
        options={[
          { value: "sameDir", label: p("saveMode.sameDir") },
          { value: "subfolder", label: p("saveMode.subfolder") },
          { value: "customDir", label: p("saveMode.customDir") },
        ]}
      />
      {o.saveMode === "subfolder" && (
        <Row label={p("subfolderName")}>
          <TextInput
            value={o.subfolderName}
            disabled={off}
            label={p("subfolderName")}
            onChange={(subfolderName) => setOutput({ subfolderName })}
          />
        </Row>
      )}
      {o.saveMode === "customDir" && (
        <button
          type="button"
          className="button is-small is-wide"
          disabled={off || !desktop}
          data-action="pick-output-dir"
          onClick={() => void chooseDir()}
        >
          {o.customDir ?? p("pickFolder")}
        </button>
      )}
      <Row label={p("nameTemplate")}>
        <TextInput
          value={o.nameTemplate}
          disabled={off}
          label={p("nameTemplate")}
          onChange={(nameTemplate) => setOutput({ nameTemplate })}
        />
        <div className="pipeline-inline">
          {TEMPLATE_TOKENS.map((token) => (
            <button
              key={token}
              type="button"
              className="button is-small"
              disabled={off}
              onClick={() => setOutput({ nameTemplate: o.nameTemplate + token })}
            >
              {token}
            </button>
          ))}
        </div>
      </Row>
      <Row label={`${p("indexStart")} · ${p("indexPad")}`}>
        <div className="pipeline-inline">
          <NumberField
            label={p("indexStart")}
            value={o.indexStart}
            min={0}
            max={99999}
            disabled={off}
            onChange={(indexStart) => setOutput({ indexStart })}
          />
          <NumberField
            label={p("indexPad")}
            value={o.indexPad}
            min={1}
            max={6}
            disabled={off}
            onChange={(indexPad) => setOutput({ indexPad })}
          />
        </div>
      </Row>
      <p className="field-hint is-mono" data-testid="name-preview">
        {p("namePreview").replace("{name}", exampleName(o, first?.name ?? null, finalSize, first?.sourceFormat ?? null))}
      </p>
      <Row label={p("overwrite")}>
        <Switch checked={o.overwrite} disabled={off} label={p("overwrite")} onChange={(overwrite) => setOutput({ overwrite })} />
      </Row>
    </>
  );
}
