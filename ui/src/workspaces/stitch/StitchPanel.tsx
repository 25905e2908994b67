// The settings panel: layout (free or ratio), style and export, with the limits box and the
// export and copy buttons.
import clsx from "clsx";
import { Copy, Download, FolderOpen } from "lucide-react";
import { SegmentedControl } from "../../components/SegmentedControl";
import { Select } from "../../components/Select";
import { Spinner } from "../../components/Spinner";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, formatPercent } from "../../lib/format";
import { ColorField } from "../shared/ColorField";
import { NumberField } from "../watermark/fields";
import { FieldRow, InspectorHeader, InspectorSection, Slider, Switch, TextInput } from "../shared/controls";
import { layoutTree, type LayoutNode } from "./layout";
import { outputExtension } from "./placement";
import { templatesFor, type Template } from "./templates";
import type { StitchModel, StitchSettings } from "./state";
import { revealInFinder } from "../../commands";
import { notify } from "../../shell/toast";

function TemplateThumb({ tree }: { tree: LayoutNode }) {
  const { cells } = layoutTree(tree, { x: 2, y: 2, width: 36, height: 24 }, 2);
  return (
    <svg width={40} height={28} viewBox="0 0 40 28" aria-hidden="true">
      {cells.map((c) => (
        <rect key={c.slot} x={c.x} y={c.y} width={c.width} height={c.height} rx={1.5} />
      ))}
    </svg>
  );
}

function FreeLayout({ model, t }: { model: StitchModel; t: TranslateFn }) {
  const { settings: s, update, items } = model;
  const grid = s.freeDirection === "grid";
  const sizeLabel =
    s.freeDirection === "vertical"
      ? "stitch.free.canvasWidth"
      : s.freeDirection === "horizontal"
        ? "stitch.free.rowHeight"
        : "stitch.free.colWidth";
  const columns = Math.min(s.freeGridColumns, items.length);
  const lastRowShort = grid && columns > 0 && items.length % columns !== 0;
  return (
    <>
      <FieldRow label={t("stitch.free.direction")}>
        <SegmentedControl
          id="stitch-direction"
          value={s.freeDirection}
          onChange={(v) => update({ freeDirection: v })}
          options={[
            { value: "vertical", label: t("stitch.free.vertical") },
            { value: "horizontal", label: t("stitch.free.horizontal") },
            { value: "grid", label: t("stitch.free.grid") },
          ]}
        />
      </FieldRow>
      {grid && (
        <FieldRow label={t("stitch.free.columns")}>
          <SegmentedControl
            id="stitch-columns"
            value={String(s.freeGridColumns) as "2" | "3" | "4"}
            onChange={(v) => update({ freeGridColumns: Number(v) })}
            options={(["2", "3", "4"] as const).map((v) => ({ value: v, label: t("stitch.free.colsCount", { count: v }) }))}
          />
        </FieldRow>
      )}
      {grid && (
        <FieldRow label={t("stitch.free.gridFit")}>
          <SegmentedControl
            id="stitch-grid-fit"
            value={s.freeGridFit}
            onChange={(v) => update({ freeGridFit: v })}
            options={[
              { value: "contain", label: t("stitch.free.fitContain") },
              { value: "cover", label: t("stitch.free.fitCover") },
            ]}
          />
        </FieldRow>
      )}
      {grid && s.freeGridFit === "cover" && (
        <FieldRow label={t("stitch.free.cellRatio")}>
          <SegmentedControl
            size="small"
            value={s.freeGridCellRatio}
            onChange={(v) => update({ freeGridCellRatio: v })}
            options={(["1:1", "4:3", "3:4", "16:9", "first"] as const).map((v) => ({
              value: v,
              label: v === "first" ? t("stitch.free.cellFirst") : v,
            }))}
          />
        </FieldRow>
      )}
      {lastRowShort && (
        <FieldRow label={t("stitch.free.lastRowAlign")}>
          <SegmentedControl
            value={s.freeLastRowAlign}
            onChange={(v) => update({ freeLastRowAlign: v })}
            options={[
              { value: "left", label: t("stitch.free.alignLeft") },
              { value: "center", label: t("stitch.free.alignCenter") },
            ]}
          />
        </FieldRow>
      )}
      <FieldRow label={t("stitch.free.alignBasis")}>
        <SegmentedControl
          id="stitch-align-basis"
          value={s.freeAlignBasis}
          onChange={(v) => update({ freeAlignBasis: v })}
          options={[
            { value: "matchMin", label: t("stitch.free.matchMin") },
            { value: "matchMax", label: t("stitch.free.matchMax") },
            { value: "custom", label: t("stitch.free.custom") },
          ]}
        />
      </FieldRow>
      {s.freeAlignBasis === "custom" && (
        <FieldRow label={t(sizeLabel)} htmlFor="stitch-custom-size">
          <div className="stitch-inline">
            <NumberField
              id="stitch-custom-size"
              label={t(sizeLabel)}
              value={s.freeCustomSize}
              min={100}
              max={12000}
              suffix="px"
              onChange={(v) => update({ freeCustomSize: v })}
            />
            {[750, 1080, 1200, 1920].map((v) => (
              <button
                key={v}
                type="button"
                className={clsx("button is-small", s.freeCustomSize === v && "is-pressed")}
                onClick={() => update({ freeCustomSize: v })}
              >
                {v}
              </button>
            ))}
          </div>
        </FieldRow>
      )}
    </>
  );
}

function RatioLayout({ model, t }: { model: StitchModel; t: TranslateFn }) {
  const { settings: s, update } = model;
  const templates: Template[] = templatesFor(model.items.length);
  return (
    <>
      <FieldRow label={t("stitch.ratio.aspect")}>
        <Select
          id="stitch-aspect"
          ariaLabel={t("stitch.ratio.aspect")}
          value={s.ratioPreset}
          onChange={(v) => update({ ratioPreset: v })}
          options={(["1:1", "3:4", "4:3", "16:9", "9:16", "2:3", "3:2", "custom"] as const).map((v) => ({
            value: v,
            label: v === "custom" ? t("stitch.ratio.custom") : v,
          }))}
        />
      </FieldRow>
      {s.ratioPreset === "custom" && (
        <div className="stitch-inline">
          W{" "}
          <NumberField
            id="stitch-ratio-w"
            label="W"
            value={s.ratioCustomW}
            min={1}
            max={99}
            onChange={(v) => update({ ratioCustomW: v })}
          />
          H{" "}
          <NumberField
            id="stitch-ratio-h"
            label="H"
            value={s.ratioCustomH}
            min={1}
            max={99}
            onChange={(v) => update({ ratioCustomH: v })}
          />
        </div>
      )}
      <FieldRow label={t("stitch.ratio.templates")} value={t("stitch.ratio.templatesCount", { count: model.items.length })}>
        <div className="stitch-templates">
          {templates.map((template) => (
            <button
              key={template.id}
              type="button"
              className={clsx("stitch-template", model.template?.id === template.id && "is-pressed")}
              aria-label={template.id}
              data-template={template.id}
              onClick={() => model.chooseTemplate(template.id, template.tree)}
            >
              <TemplateThumb tree={template.tree} />
            </button>
          ))}
        </div>
      </FieldRow>
      <p className="field-hint">{t("stitch.ratio.dividerHint")}</p>
      <FieldRow
        label={t("stitch.ratio.resolution")}
        value={t("stitch.ratio.canvasSize", { width: model.layout.canvasWidth, height: model.layout.canvasHeight })}
      >
        <Select
          id="stitch-resolution"
          ariaLabel={t("stitch.ratio.resolution")}
          value={s.ratioResolutionMode}
          onChange={(v) => update({ ratioResolutionMode: v })}
          options={(["auto", "1080", "2048", "3000", "4096", "custom"] as const).map((v) => ({
            value: v,
            label: v === "auto" ? t("stitch.ratio.resAuto") : v === "custom" ? t("stitch.ratio.custom") : `${v}px`,
          }))}
        />
      </FieldRow>
      {s.ratioResolutionMode === "custom" && (
        <FieldRow label={t("stitch.ratio.longEdge")} htmlFor="stitch-long-edge">
          <NumberField
            id="stitch-long-edge"
            label={t("stitch.ratio.longEdge")}
            suffix="px"
            value={s.ratioCustomLongEdge}
            min={200}
            max={12000}
            onChange={(v) => update({ ratioCustomLongEdge: v })}
          />
        </FieldRow>
      )}
    </>
  );
}

function Style({ model, t }: { model: StitchModel; t: TranslateFn }) {
  const { settings: s, update } = model;
  const jpeg = s.format === "jpeg";
  const slider = (key: "padding" | "gap" | "radius", label: string) => (
    <FieldRow label={label} value={`${s[key]} px`}>
      <Slider value={s[key]} min={0} max={120} step={2} label={label} onChange={(v) => update({ [key]: v } as Partial<StitchSettings>)} />
    </FieldRow>
  );
  return (
    <InspectorSection title={t("stitch.group.style")}>
      {slider("padding", t("stitch.style.padding"))}
      {slider("gap", t("stitch.style.gap"))}
      {slider("radius", t("stitch.style.radius"))}
      <FieldRow label={t("stitch.style.transparentBg")}>
        <Switch
          checked={s.transparentBackground && !jpeg}
          disabled={jpeg}
          label={t("stitch.style.transparentBg")}
          onChange={(v) => update({ transparentBackground: v })}
        />
      </FieldRow>
      {jpeg && s.transparentBackground && <p className="field-hint">{t("stitch.style.jpegNoAlpha")}</p>}
      {(!s.transparentBackground || jpeg) && (
        <FieldRow label={t("stitch.style.background")} htmlFor="stitch-background">
          <ColorField
            id="stitch-background"
            value={s.background}
            pickLabel={t("stitch.style.background")}
            onChange={(v) => update({ background: v })}
          />
        </FieldRow>
      )}
    </InspectorSection>
  );
}

function Export({ model, t }: { model: StitchModel; t: TranslateFn }) {
  const { settings: s, update } = model;
  return (
    <InspectorSection title={t("stitch.group.export")}>
      <FieldRow label={t("stitch.export.format")}>
        <SegmentedControl
          id="stitch-format"
          value={s.format}
          onChange={(v) => update({ format: v })}
          options={[
            { value: "png", label: "PNG" },
            { value: "jpeg", label: "JPEG" },
            { value: "webp", label: "WebP" },
          ]}
        />
      </FieldRow>
      {s.format !== "png" && (
        <FieldRow label={t("stitch.export.quality")} value={formatPercent(s.quality)}>
          <Slider value={s.quality} min={10} max={100} label={t("stitch.export.quality")} onChange={(v) => update({ quality: v })} />
        </FieldRow>
      )}
      <FieldRow label={t("stitch.export.saveLocation")}>
        <SegmentedControl
          id="stitch-save-mode"
          value={s.saveMode}
          onChange={(v) => update({ saveMode: v })}
          options={[
            { value: "first", label: t("stitch.export.firstDir") },
            { value: "custom", label: t("stitch.export.customDir") },
          ]}
        />
      </FieldRow>
      {s.saveMode === "custom" && (
        <div className="stitch-folder">
          <span className="stitch-folder-path" title={s.outputDir ?? undefined}>
            {s.outputDir ?? t("compress.panel.noFolder")}
          </span>
          <button type="button" className="button is-small" onClick={() => void model.chooseFolder()} data-action="choose-folder">
            {s.outputDir ? t("compress.panel.changeFolder") : t("compress.panel.chooseFolder")}
          </button>
        </div>
      )}
      <FieldRow label={t("stitch.export.fileName")} htmlFor="stitch-file-name">
        <div className="stitch-inline is-file">
          <TextInput id="stitch-file-name" value={s.fileName} placeholder="stitched" onChange={(v) => update({ fileName: v })} />
          <span className="stitch-extension">.{outputExtension(s.format)}</span>
        </div>
      </FieldRow>
    </InspectorSection>
  );
}

export function StitchPanel({ model, t }: { model: StitchModel; t: TranslateFn }) {
  const busy = model.busy !== null;
  const { result } = model;
  return (
    <aside className="inspector" data-testid="inspector">
      <InspectorHeader
        title={t("inspector.params")}
        resetLabel={t("inspector.reset")}
        resetHint={t("inspector.resetHint")}
        onReset={model.reset}
        disabled={busy}
      />
      <fieldset className="inspector-body stitch-panel" disabled={busy}>
        <InspectorSection title={t("stitch.group.layout")}>
          {model.mode === "free" ? <FreeLayout model={model} t={t} /> : <RatioLayout model={model} t={t} />}
        </InspectorSection>
        <Style model={model} t={t} />
        <Export model={model} t={t} />
        {model.layout.warnings.length > 0 && (
          <div className="stitch-warnings" role="alert" data-testid="stitch-warnings">
            {model.layout.warnings.map((w) => (
              <p key={w}>{t(`stitch.warning.${w}`)}</p>
            ))}
          </div>
        )}
      </fieldset>
      <footer className="inspector-actions">
        <div className="button-row is-stretched">
          <button
            type="button"
            className="button is-primary"
            disabled={!model.canExport}
            onClick={() => void model.exportImage()}
            data-action="export"
          >
            {model.busy === "export" ? <Spinner /> : <Download size={14} />}
            {model.busy === "export" ? t("stitch.action.exporting") : t("stitch.action.export")}
          </button>
          <button type="button" className="button" disabled={!model.canCopy} onClick={() => void model.copy()} data-action="copy">
            {model.busy === "copy" ? <Spinner /> : <Copy size={14} />}
            {t("stitch.action.copy")}
          </button>
        </div>
        {result && (
          <div className="stitch-result" data-testid="stitch-result">
            <span>{[`${result.width}×${result.height}`, formatBytes(result.bytesOut), `${result.elapsedMs}ms`].join(" · ")}</span>
            <button
              type="button"
              className="icon-button"
              aria-label={t("compress.menu.reveal")}
              onClick={() => void revealInFinder(result.output).catch(() => notify.error(t("toast.openFailed")))}
            >
              <FolderOpen size={14} />
            </button>
          </div>
        )}
      </footer>
    </aside>
  );
}
