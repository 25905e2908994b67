// The split settings: the rule (a grid or a tile size), the tiles' format, where they go and what
// they are called, with the estimate of what a run writes; the run button and cancel at the foot.
import { SegmentedControl } from "../../components/SegmentedControl";
import { desktop } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { ColorField } from "../shared/ColorField";
import { FolderRow, RunFooter } from "../shared/batch";
import { FieldRow, InspectorSection, ParamsInspector, Slider } from "../shared/controls";
import type { OutputChoice } from "../shared/formats";
import { NumberField } from "../watermark/fields";
import { namingPreview, type FixedAxis } from "./plan";
import {
  GRID_PRESETS,
  GRID_RANGE,
  QUALITY_RANGE,
  SIZE_PRESETS,
  SIZE_RANGE,
  actionLabelKey,
  isSingleTileGrid,
  previewCount,
  problem,
  tileFormat,
  type SplitItem,
  type SplitSaveMode,
  type SplitSummary,
} from "./state";
import type { SplitModel } from "./tool";
import { formatPercent } from "../../lib/format";

const gridPresetId = (rows: number, cols: number) => `${rows}x${cols}`;

function RuleSection({ model, t }: { model: SplitModel; t: TranslateFn }) {
  const { params: p, running } = model;
  const set = model.setParams;
  const single = isSingleTileGrid(p);
  const sized = (axis: "w" | "h") => (axis === "w" ? p.fixedAxis !== "height" : p.fixedAxis !== "width");
  const sizePreset = SIZE_PRESETS.find((size) => (!sized("w") || p.tileWidth === size) && (!sized("h") || p.tileHeight === size));
  const applySize = (size: number) => set({ ...(sized("w") ? { tileWidth: size } : {}), ...(sized("h") ? { tileHeight: size } : {}) });
  const number = (id: string, label: string, value: number, range: { min: number; max: number }, apply: (n: number) => void) => (
    <FieldRow label={label} htmlFor={id}>
      <NumberField
        id={id}
        label={label}
        value={value}
        min={range.min}
        max={range.max}
        disabled={running}
        onChange={apply}
        suffix={range === SIZE_RANGE ? "px" : undefined}
      />
    </FieldRow>
  );
  return (
    <InspectorSection title={t("split.group.mode")}>
      <FieldRow label={t("split.panel.mode")}>
        <SegmentedControl
          size="small"
          id="split-mode"
          ariaLabel={t("split.panel.mode")}
          value={p.modeKind}
          disabled={running}
          onChange={(modeKind) => set({ modeKind })}
          options={[
            { value: "grid", label: t("split.mode.grid") },
            { value: "fixedSize", label: t("split.mode.fixedSize") },
          ]}
        />
      </FieldRow>
      {p.modeKind === "grid" ? (
        <>
          <FieldRow label={t("split.panel.presets")}>
            <SegmentedControl
              size="small"
              id="split-grid-presets"
              ariaLabel={t("split.panel.presets")}
              disabled={running}
              value={GRID_PRESETS.some(([r, c]) => r === p.rows && c === p.cols) ? gridPresetId(p.rows, p.cols) : null}
              onChange={(id) => {
                const [rows, cols] = GRID_PRESETS.find(([r, c]) => gridPresetId(r, c) === id)!;
                set({ rows, cols });
              }}
              options={GRID_PRESETS.map(([r, c]) => ({ value: gridPresetId(r, c), label: `${r}×${c}` }))}
            />
          </FieldRow>
          <div className="split-number-pair">
            {number("split-rows", t("split.panel.rows"), p.rows, GRID_RANGE, (rows) => set({ rows }))}
            {number("split-cols", t("split.panel.cols"), p.cols, GRID_RANGE, (cols) => set({ cols }))}
          </div>
          <p className={single ? "field-hint is-error" : "field-hint"} data-testid="grid-hint">
            {t(single ? "split.error.singleTile" : "split.panel.gridHint")}
          </p>
        </>
      ) : (
        <>
          <FieldRow label={t("split.panel.axis")}>
            <SegmentedControl<FixedAxis>
              size="small"
              id="split-axis"
              ariaLabel={t("split.panel.axis")}
              value={p.fixedAxis}
              disabled={running}
              onChange={(fixedAxis) => set({ fixedAxis })}
              options={[
                { value: "height", label: t("split.axis.height") },
                { value: "width", label: t("split.axis.width") },
                { value: "both", label: t("split.axis.both") },
              ]}
            />
          </FieldRow>
          <SegmentedControl
            size="small"
            id="split-size-presets"
            ariaLabel={t("split.panel.presets")}
            disabled={running}
            value={sizePreset === undefined ? null : String(sizePreset)}
            onChange={(size) => applySize(Number(size))}
            options={SIZE_PRESETS.map((size) => ({ value: String(size), label: `${size}` }))}
          />
          <div className="split-number-pair">
            {sized("w") &&
              number("split-tile-width", t("split.panel.tileWidth"), p.tileWidth, SIZE_RANGE, (tileWidth) => set({ tileWidth }))}
            {sized("h") &&
              number("split-tile-height", t("split.panel.tileHeight"), p.tileHeight, SIZE_RANGE, (tileHeight) => set({ tileHeight }))}
          </div>
          <p className="field-hint">{t("split.panel.fixedHint")}</p>
        </>
      )}
    </InspectorSection>
  );
}

function FormatSection({ model, t }: { model: SplitModel; t: TranslateFn }) {
  const { params: p, running } = model;
  const lossless = p.format === "png";
  return (
    <InspectorSection title={t("split.group.output")}>
      <FieldRow label={t("split.panel.format")}>
        <SegmentedControl<OutputChoice>
          size="small"
          id="split-format"
          ariaLabel={t("split.panel.format")}
          value={p.format}
          disabled={running}
          onChange={(format) => model.setParams({ format })}
          options={[
            { value: "original", label: t("split.format.original") },
            { value: "png", label: "PNG" },
            { value: "jpeg", label: "JPG" },
            { value: "webp", label: "WebP" },
          ]}
        />
      </FieldRow>
      {p.format === "original" && <p className="field-hint">{t("split.panel.originalFormatHint")}</p>}
      <FieldRow
        label={t("split.panel.quality")}
        htmlFor="split-quality"
        value={lossless ? t("split.panel.lossless") : formatPercent(p.quality)}
      >
        <div className={lossless ? "is-dimmed" : undefined}>
          <Slider
            id="split-quality"
            label={t("split.panel.quality")}
            value={p.quality}
            min={QUALITY_RANGE.min}
            max={QUALITY_RANGE.max}
            step={1}
            disabled={running || lossless}
            onChange={(quality) => model.setParams({ quality })}
          />
        </div>
      </FieldRow>
      <p className="field-hint">{t(lossless ? "split.panel.losslessHint" : "split.panel.qualityHint")}</p>
      {p.format === "jpeg" && (
        <FieldRow label={t("split.panel.background")} htmlFor="split-background">
          <ColorField
            id="split-background"
            value={p.background}
            disabled={running}
            pickLabel={t("convert.panel.backgroundPick")}
            commitOnEnter
            onChange={(background) => model.setParams({ background })}
          />
          <p className="field-hint">{t("split.panel.backgroundHint")}</p>
        </FieldRow>
      )}
    </InspectorSection>
  );
}

const SAVE_HINTS: Record<SplitSaveMode, string> = {
  original: "split.panel.saveOriginalHint",
  subfolder: "split.panel.saveSubfolderHint",
  custom: "split.panel.saveCustomHint",
};

function SaveGroup({
  model,
  selected,
  summary,
  t,
}: {
  model: SplitModel;
  selected: SplitItem | undefined;
  summary: SplitSummary;
  t: TranslateFn;
}) {
  const { params: p, running } = model;
  const named = selected ?? model.items[0];
  const preview = named ? namingPreview(named.name, previewCount(named, p), tileFormat(named, p)) : "—";
  return (
    <InspectorSection title={t("split.group.save")}>
      <FieldRow label={t("split.panel.save")}>
        <SegmentedControl<SplitSaveMode>
          size="small"
          id="split-save"
          ariaLabel={t("split.panel.save")}
          value={p.saveMode}
          disabled={running}
          onChange={(saveMode) => model.setParams({ saveMode })}
          options={[
            { value: "original", label: t("split.save.original") },
            { value: "subfolder", label: t("split.save.subfolder") },
            { value: "custom", label: t("split.save.custom") },
          ]}
        />
      </FieldRow>
      <p className="field-hint">{t(SAVE_HINTS[p.saveMode])}</p>
      {p.saveMode === "custom" && <FolderRow model={model} t={t} />}
      <FieldRow
        label={t("split.panel.namingPreview")}
        value={
          <span className="is-mono" data-testid="naming-preview">
            {preview}
          </span>
        }
      />
      <FieldRow
        label={t("split.panel.summaryTiles")}
        value={
          <span data-testid="split-estimate">
            {t("split.panel.summaryValue", { images: summary.plannedImages, tiles: summary.plannedTiles })}
          </span>
        }
      />
    </InspectorSection>
  );
}

export function SplitInspector({
  model,
  selected,
  summary,
  t,
}: {
  model: SplitModel;
  selected: SplitItem | undefined;
  summary: SplitSummary;
  t: TranslateFn;
}) {
  const { params, output, running } = model;
  const canRun = desktop && !running && !isSingleTileGrid(params) && summary.plannedImages > 0 && problem(output, params) === null;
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
          runningText={t("split.running")}
          actionText={t(actionLabelKey(model.items, params))}
          onRun={() => void model.run()}
          onCancel={model.cancel}
        />
      }
    >
      <RuleSection model={model} t={t} />
      <FormatSection model={model} t={t} />
      <SaveGroup model={model} selected={selected} summary={summary} t={t} />
      {!desktop && <p className="field-hint is-warning">{t("split.error.desktop")}</p>}
    </ParamsInspector>
  );
}
