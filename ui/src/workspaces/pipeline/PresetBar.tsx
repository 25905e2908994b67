// The preset bar: the saved chains to apply, saving the current one under a name, and deleting
// the applied one.
import { Save, Trash2 } from "lucide-react";
import { useState } from "react";
import { Modal } from "../../components/Modal";
import { Select } from "../../components/Select";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { TextInput } from "../shared/controls";
import type { PipelineModel } from "./usePipeline";

// The select shows this entry while no preset is applied (the kit takes no empty value).
const NONE = "none";

export function PresetBar({ model, t }: { model: PipelineModel; t: TranslateFn }) {
  const { presets, activePreset, running } = model;
  const [naming, setNaming] = useState(false);
  const [name, setName] = useState("");
  const save = () => {
    if (name.trim() === "") return;
    model.preset.save(name);
    setNaming(false);
    setName("");
  };
  return (
    <div className="pipeline-presets" data-testid="presets">
      <Select
        id="pipeline-preset"
        ariaLabel={t("pipeline.preset.placeholder")}
        value={activePreset ?? NONE}
        disabled={running || presets.length === 0}
        onChange={(id) => id !== NONE && model.preset.apply(id)}
        options={
          presets.length === 0
            ? [{ value: NONE, label: t("pipeline.preset.empty") }]
            : [{ value: NONE, label: t("pipeline.preset.placeholder") }, ...presets.map((p) => ({ value: p.id, label: p.name }))]
        }
      />
      <button
        type="button"
        className="icon-button"
        disabled={running}
        aria-label={t("pipeline.preset.saveTitle")}
        data-action="save-preset"
        onClick={() => setNaming(true)}
      >
        <Save size={14} />
      </button>
      {activePreset && (
        <button
          type="button"
          className="icon-button"
          disabled={running}
          aria-label={t("pipeline.preset.delete")}
          data-action="delete-preset"
          onClick={model.preset.remove}
        >
          <Trash2 size={14} />
        </button>
      )}
      <Modal open={naming} onOpenChange={setNaming} title={t("pipeline.preset.saveTitle")} description={t("pipeline.preset.saveHint")}>
        <form
          onSubmit={(event) => {
            event.preventDefault();
            save();
          }}
        >
          <TextInput
            id="pipeline-preset-name"
            value={name}
            placeholder={t("pipeline.preset.namePlaceholder")}
            label={t("pipeline.preset.namePlaceholder")}
            onChange={setName}
          />
          <div className="modal-actions">
            <button type="button" className="button" onClick={() => setNaming(false)}>
              {t("common.close")}
            </button>
            <button type="submit" className="button is-primary" disabled={name.trim() === ""} data-action="confirm-preset">
              {t("pipeline.preset.save")}
            </button>
          </div>
        </form>
      </Modal>
    </div>
  );
}
