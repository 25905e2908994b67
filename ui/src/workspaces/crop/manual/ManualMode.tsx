// The manual mode: one image framed by hand. Header part, empty state, stage with its footer,
// and the inspector with ratio presets, position and size, transform, output size, format and save.
import { Copy, Crop, FlipHorizontal, FlipVertical, FolderOpen, RotateCcw, RotateCw, ScanSearch, X } from "lucide-react";
import { Spinner } from "../../../components/Spinner";
import { desktop } from "../../../commands";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { formatDimensions } from "../../../lib/format";
import { keyNames, shortcutLabel } from "../../../shell/platform";
import { usePlatform } from "../../../shell/usePlatform";
import { pickFolder } from "../../shared/intake";
import { FieldRow, FormatBadge, InspectorSection, ParamsInspector, Switch } from "../../shared/controls";
import { SaveSection } from "../../shared/batch";
import { copyFile, revealFile } from "../../shared/ItemMenu";
import { NumberField, OutputSection } from "../controls";
import { PIXEL_RANGE, outputFormatOf } from "../state";
import { aspectLabel, boxWithHeight, boxWithWidth, clampBox, RATIO_IDS } from "./box";
import { Stage } from "./Stage";
import type { ManualModel } from "./useManualCrop";

export function ManualHeader({ model, t }: { model: ManualModel; t: TranslateFn }) {
  const { doc, frame, box, settings } = model;
  if (!doc || !frame || !box) return null;
  const out = settings.resizeOutput
    ? formatDimensions(settings.outputWidth, settings.outputHeight)
    : formatDimensions(box.width, box.height);
  return (
    <>
      <span className="view-header-meta" title={doc.name} data-testid="manual-name">
        {doc.name}
      </span>
      <span className="view-header-meta" data-testid="manual-size">
        {formatDimensions(frame.width, frame.height)} → {out}
      </span>
      {model.loading && <Spinner />}
      <div className="view-header-actions">
        <button
          type="button"
          className="button is-small"
          disabled={model.loading || model.exporting}
          onClick={() => void model.pick()}
          data-action="change-image"
        >
          {t("crop.manual.changeImage")}
        </button>
        <button
          type="button"
          className="icon-button"
          aria-label={t("crop.manual.closeImage")}
          disabled={model.exporting}
          onClick={model.close}
        >
          <X size={14} />
        </button>
      </div>
    </>
  );
}

export function ManualBody({
  model,
  t,
  batchCount,
  onLoadFromBatch,
}: {
  model: ManualModel;
  t: TranslateFn;
  batchCount: number;
  onLoadFromBatch: () => void;
}) {
  const { doc, box, settings, lastResult } = model;
  if (!doc || !box) {
    return (
      <div className="intake-panel" data-testid="manual-empty">
        <Crop size={28} />
        <h2>{t("crop.manual.pickerTitle")}</h2>
        <p>{t("crop.manual.pickerHint")}</p>
        <button type="button" className="button is-primary" onClick={() => void model.pick()} data-action="pick-file">
          {t("crop.manual.pickFile")}
        </button>
        {batchCount > 0 && (
          <button type="button" className="button" onClick={onLoadFromBatch} data-action="load-from-batch">
            {t("crop.manual.loadFromBatch", { count: batchCount })}
          </button>
        )}
        <p className="field-hint">
          {t("crop.picker.formats")}
          {!desktop && ` · ${t("crop.error.desktop")}`}
        </p>
      </div>
    );
  }
  const out = outputFormatOf(doc.format, settings.outputFormat);
  return (
    <div className="crop-manual">
      <Stage model={model} />
      <footer className="crop-footer">
        <FormatBadge format={doc.format} />
        {out !== doc.format && (
          <>
            {" "}
            → <FormatBadge format={out} />
          </>
        )}
        <span data-testid="aspect-label">{aspectLabel(box.width, box.height)}</span>
        <span className="field-hint">{t(model.candidates ? "crop.manual.snapHint" : "crop.manual.nudgeHint")}</span>
        <span className="crop-footer-end">
          {lastResult
            ? `${formatDimensions(doc.width, doc.height)} → ${formatDimensions(lastResult.width, lastResult.height)} · ${lastResult.elapsedMs} ms`
            : formatDimensions(doc.width, doc.height)}
        </span>
        {lastResult && desktop && (
          <>
            <button
              type="button"
              className="button is-small"
              onClick={() => revealFile(lastResult.output, t("toast.openFailed"))}
              data-action="reveal-output"
            >
              <FolderOpen size={14} /> {t("compress.menu.reveal")}
            </button>
            <button
              type="button"
              className="button is-small"
              onClick={() => copyFile(lastResult.output, t("toast.openFailed"), t("compress.menu.copyImage"))}
              data-action="copy-output"
            >
              <Copy size={14} /> {t("compress.menu.copyImage")}
            </button>
          </>
        )}
      </footer>
    </div>
  );
}

export function ManualInspector({ model, t }: { model: ManualModel; t: TranslateFn }) {
  const { doc, box, frame, settings, aspect, exporting } = model;
  const platform = usePlatform();
  if (!doc || !box || !frame) return null;
  const off = exporting;
  const out = outputFormatOf(doc.format, settings.outputFormat);
  const setOutSize = (w: number | null, h: number | null) => {
    if (w !== null)
      model.setSettings({ outputWidth: w, outputHeight: Math.min(65500, Math.max(1, Math.round((w * box.height) / box.width))) });
    if (h !== null)
      model.setSettings({ outputHeight: h, outputWidth: Math.min(65500, Math.max(1, Math.round((h * box.width) / box.height))) });
  };
  return (
    <ParamsInspector
      t={t}
      onReset={model.reset}
      disabled={off}
      footer={
        <footer className="inspector-actions">
          <button
            type="button"
            className="button is-primary is-wide"
            disabled={!desktop || !model.canExport}
            onClick={() => void model.exportCrop()}
            data-action="export"
          >
            {exporting ? (
              <>
                <Spinner />
                {t("crop.manual.exporting")}
              </>
            ) : (
              <>
                {model.lastResult ? t("crop.manual.exportAgain") : t("crop.manual.action")}
                <kbd className="shortcut">{shortcutLabel("↵", platform, { names: keyNames(t) })}</kbd>
              </>
            )}
          </button>
        </footer>
      }
    >
      <InspectorSection title={t("crop.manual.group.crop")}>
        <FieldRow label={t("crop.manual.ratio")}>
          <div className="button-row is-wrapping" role="group" aria-label={t("crop.manual.ratio")}>
            {RATIO_IDS.map((id) => (
              <button
                key={id}
                type="button"
                className="button is-small"
                aria-pressed={settings.ratioId === id}
                disabled={off}
                data-ratio={id}
                onClick={() => model.chooseRatio(id)}
              >
                {id === "free" ? t("crop.manual.ratio.free") : id === "original" ? t("crop.manual.ratio.original") : id}
              </button>
            ))}
          </div>
        </FieldRow>
        <button
          type="button"
          className="button is-wide"
          disabled={!model.canAutoFrame}
          onClick={() => void model.autoFrame()}
          data-action="auto-frame"
        >
          {model.framing ? <Spinner /> : <ScanSearch size={14} />}
          {t(model.framing ? "crop.manual.autoFraming" : "crop.manual.autoFrame")}
        </button>
        <FieldRow label={t("crop.manual.coords")} value={`${box.width} × ${box.height} px`}>
          <div className="coords-grid">
            <NumberField
              id="crop-x"
              label={t("crop.manual.x")}
              prefix={t("crop.manual.x")}
              unit="px"
              value={box.x}
              range={{ min: 0, max: frame.width - 1 }}
              disabled={off}
              onChange={(x) => model.setBox(clampBox({ ...box, x }, frame))}
            />
            <NumberField
              id="crop-y"
              label={t("crop.manual.y")}
              prefix={t("crop.manual.y")}
              unit="px"
              value={box.y}
              range={{ min: 0, max: frame.height - 1 }}
              disabled={off}
              onChange={(y) => model.setBox(clampBox({ ...box, y }, frame))}
            />
            <NumberField
              id="crop-w"
              label={t("crop.panel.width")}
              prefix={t("crop.panel.width")}
              unit="px"
              value={box.width}
              range={{ min: 1, max: frame.width }}
              disabled={off}
              onChange={(w) => model.setBox(boxWithWidth(box, w, frame, aspect))}
            />
            <NumberField
              id="crop-h"
              label={t("crop.panel.height")}
              prefix={t("crop.panel.height")}
              unit="px"
              value={box.height}
              range={{ min: 1, max: frame.height }}
              disabled={off}
              onChange={(h) => model.setBox(boxWithHeight(box, h, frame, aspect))}
            />
          </div>
        </FieldRow>
        <FieldRow label={t("crop.manual.transform")} value={settings.rotate ? `${settings.rotate}°` : undefined}>
          <div className="button-row">
            <button
              type="button"
              className="icon-button"
              aria-label={t("crop.manual.rotateLeft")}
              disabled={off}
              onClick={() => model.rotateBy(-90)}
            >
              <RotateCcw size={15} />
            </button>
            <button
              type="button"
              className="icon-button"
              aria-label={t("crop.manual.rotateRight")}
              disabled={off}
              onClick={() => model.rotateBy(90)}
            >
              <RotateCw size={15} />
            </button>
            <button
              type="button"
              className="icon-button"
              aria-label={t("crop.manual.flipH")}
              aria-pressed={settings.flipH}
              disabled={off}
              onClick={() => model.flip("h")}
            >
              <FlipHorizontal size={15} />
            </button>
            <button
              type="button"
              className="icon-button"
              aria-label={t("crop.manual.flipV")}
              aria-pressed={settings.flipV}
              disabled={off}
              onClick={() => model.flip("v")}
            >
              <FlipVertical size={15} />
            </button>
          </div>
        </FieldRow>
      </InspectorSection>
      <InspectorSection title={t("crop.manual.group.outputSize")}>
        <div className="field-row-inline">
          <label htmlFor="crop-resize-output">{t("crop.manual.resizeOutput")}</label>
          <Switch
            id="crop-resize-output"
            label={t("crop.manual.resizeOutput")}
            checked={settings.resizeOutput}
            disabled={off}
            onChange={(on) =>
              model.setSettings(on ? { resizeOutput: true, outputWidth: box.width, outputHeight: box.height } : { resizeOutput: false })
            }
          />
        </div>
        <p className="field-hint">{t("crop.manual.resizeOutputHint")}</p>
        {settings.resizeOutput && (
          <>
            <div className="button-row">
              <NumberField
                id="crop-out-w"
                label={t("crop.panel.width")}
                prefix={t("crop.panel.width")}
                unit="px"
                value={settings.outputWidth}
                range={PIXEL_RANGE}
                disabled={off}
                onChange={(w) => setOutSize(w, null)}
              />
              <NumberField
                id="crop-out-h"
                label={t("crop.panel.height")}
                prefix={t("crop.panel.height")}
                unit="px"
                value={settings.outputHeight}
                range={PIXEL_RANGE}
                disabled={off}
                onChange={(h) => setOutSize(null, h)}
              />
            </div>
            <p className="field-hint">{t("crop.manual.lockOutputRatio")}</p>
            <div className="field-row-inline">
              <label htmlFor="crop-manual-no-upscale">{t("crop.panel.withoutEnlargement")}</label>
              <Switch
                id="crop-manual-no-upscale"
                label={t("crop.panel.withoutEnlargement")}
                checked={settings.withoutEnlargement}
                disabled={off}
                onChange={(withoutEnlargement) => model.setSettings({ withoutEnlargement })}
              />
            </div>
          </>
        )}
      </InspectorSection>
      <OutputSection
        id="crop-manual"
        t={t}
        values={settings}
        png={out === "png"}
        showBackground={out === "jpeg"}
        disabled={off}
        onChange={model.setSettings}
      />
      <SaveSection
        t={t}
        id="crop-manual"
        title={t("compress.group.save")}
        placeholder={t("crop.manual.suffixPlaceholder")}
        suffixRequired
        model={{
          output: model.output,
          running: off,
          setSaveMode: model.setSaveMode,
          setSuffixEnabled: model.setSuffixEnabled,
          setSuffix: model.setSuffix,
          chooseOutputDir: async () => {
            const dir = await pickFolder(t("dialog.outputTitle"));
            if (dir) model.setOutputDir(dir);
          },
        }}
      />
    </ParamsInspector>
  );
}
