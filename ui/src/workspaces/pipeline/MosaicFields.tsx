// The face-mosaic step's settings, with the face-mosaic workspace's stickers, swatches and texts.
import type { TranslateFn } from "../../i18n/I18nProvider";
import { StickerPicker } from "../facemosaic/StickerPicker";
import { SWATCHES } from "../facemosaic/state";
import { Choice, Range, Row } from "./fields";
import type { JsonRecord } from "./steps";

export function MosaicFields({
  config,
  t,
  setConfig,
  disabled,
}: {
  config: JsonRecord;
  t: TranslateFn;
  setConfig: (change: JsonRecord) => void;
  disabled: boolean;
}) {
  const p = (key: string) => t(`pipeline.inspector.faceMosaic.${key}`);
  const style = String(config.style);
  const padding = Math.round(Number(config.paddingRatio) * 100);
  return (
    <>
      <Choice
        label={p("style")}
        id="pipeline-mosaic-style"
        value={style}
        disabled={disabled}
        onChange={(next) =>
          setConfig({ style: next, featherRatio: next === "blur" ? (config.featherRatio === 0 ? 0.18 : config.featherRatio) : 0 })
        }
        options={["mosaic", "blur", "solid", "sticker"].map((value) => ({ value, label: t(`pipeline.mosaic.${value}`) }))}
      />
      {style !== "sticker" && (
        <Choice
          label={t("faceMosaic.shape.label")}
          id="pipeline-mosaic-shape"
          value={String(config.shape)}
          disabled={disabled}
          onChange={(shape) => setConfig({ shape })}
          options={["ellipse", "roundedRect", "rect"].map((value) => ({ value, label: t(`faceMosaic.shape.${value}`) }))}
        />
      )}
      {(style === "mosaic" || style === "blur") && (
        <Range
          label={t(`faceMosaic.intensity.${style}`)}
          unit="%"
          min={5}
          max={100}
          step={5}
          value={Math.round(Number(config.intensity) * 100)}
          disabled={disabled}
          onChange={(v) => setConfig({ intensity: v / 100 })}
        />
      )}
      {style === "solid" && (
        <Row label={t("faceMosaic.solidColor")} value={String(config.color).toUpperCase()}>
          <div className="pipeline-inline" data-testid="mosaic-colors">
            {SWATCHES.map((color) => (
              <button
                key={color}
                type="button"
                className="pipeline-swatch"
                style={{ background: color }}
                aria-label={color}
                aria-pressed={String(config.color).toUpperCase() === color}
                disabled={disabled}
                onClick={() => setConfig({ color })}
              />
            ))}
          </div>
        </Row>
      )}
      {style === "sticker" && (
        <Row label={t("faceMosaic.sticker.pick")}>
          <StickerPicker
            selected={config.customStickerPath ? null : (config.stickerId as string)}
            disabled={disabled}
            onPick={(id) => setConfig({ stickerId: id, customStickerPath: null })}
          />
        </Row>
      )}
      <Range
        label={t("faceMosaic.padding")}
        unit="%"
        min={-10}
        max={50}
        step={5}
        value={padding}
        disabled={disabled}
        onChange={(v) => setConfig({ paddingRatio: v / 100 })}
      />
      <Range
        label={p("confidence")}
        min={0.4}
        max={0.9}
        step={0.05}
        value={Number(config.minConfidence)}
        disabled={disabled}
        onChange={(minConfidence) => setConfig({ minConfidence })}
      />
    </>
  );
}
