// The inspector: applied edits as chips, compression, the output summary, the save group and the
// export with its follow-ups; the Split tool puts its own panel in its place.
import { useState } from "react";
import { ArrowLeft, RefreshCw, X } from "lucide-react";
import { SegmentedControl } from "../../components/SegmentedControl";
import { Select } from "../../components/Select";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, formatDimensions, sizeChangeLabel } from "../../lib/format";
import { baseName } from "../../lib/paths";
import { notify } from "../../shell/toast";
import { FieldRow, InspectorHeader, InspectorSection, Slider, Switch } from "../shared/controls";
import { RunFooter, SaveSection } from "../shared/batch";
import { pickFolder } from "../shared/intake";
import { orient, orientedCrop, outputSize } from "./geometry";
import { defaultParams, effectiveOrder, isWholeCrop, type GifEditParams } from "./model";
import {
  COMPRESSION_PRESETS,
  EDIT_SUFFIX,
  MIB,
  presetOf,
  speedLabel,
  SPLIT_FORMATS,
  splitNames,
  splitPrefix,
  targetEntry,
  targetFromEntry,
  type SplitFormat,
} from "./naming";
import { formatDuration } from "./timing";
import type { GifEditor, ToolId } from "./useGifEditor";
import type { GifJobs } from "./useGifJobs";

interface Chip {
  tool: ToolId;
  label: string;
  clear: Partial<GifEditParams> | "clips";
}

export function editChips(editor: GifEditor, t: TranslateFn): Chip[] {
  const { params: p, doc, clips, source } = editor;
  if (!doc || !source) return [];
  const d = defaultParams(doc.frameCount);
  const chips: Chip[] = [];
  if (clips.length > 1) chips.push({ tool: "merge", label: t("gif.merge.chip", { count: clips.length }), clear: "clips" });
  if (!isWholeCrop(p.crop, doc.width, doc.height)) {
    const c = orientedCrop(p.crop, source, p.rotateDeg, p.flipH);
    chips.push({ tool: "crop", label: `${t("gif.tool.crop")} ${formatDimensions(c.width, c.height)}`, clear: { crop: null } });
  }
  if (p.trimStart !== d.trimStart || p.trimEnd !== d.trimEnd) {
    chips.push({
      tool: "trim",
      label: `${t("gif.tool.trim")} #${p.trimStart + 1}–#${p.trimEnd + 1}`,
      clear: { trimStart: d.trimStart, trimEnd: d.trimEnd },
    });
  }
  if (p.rotateDeg !== 0)
    chips.push({ tool: "rotate", label: `${t("gif.tool.rotate")} ${p.rotateDeg}°`, clear: orient(p, "resetRotation") });
  if (p.flipH) chips.push({ tool: "flip", label: t("gif.tool.flip"), clear: orient(p, "resetFlip") });
  if (p.resize.mode !== "none") {
    const out = outputSize(p, source);
    chips.push({
      tool: "resize",
      label: `${t("gif.tool.resize")} ${formatDimensions(out.width, out.height)}`,
      clear: { resize: { mode: "none" } },
    });
  }
  if (Math.abs(p.speed - 1) > 0.005) chips.push({ tool: "speed", label: speedLabel(p.speed), clear: { speed: 1 } });
  const order = effectiveOrder(p);
  if (order !== "forward") {
    chips.push({
      tool: "speed",
      label: t(order === "reverse" ? "gif.playback.reverse" : "gif.playback.pingpong"),
      clear: { playbackOrder: "forward", reverse: false },
    });
  }
  if (p.frameSkip > 1) chips.push({ tool: "frames", label: t(`gif.frameSkip.opt.${p.frameSkip}`), clear: { frameSkip: 1 } });
  if (p.maxFps !== null) chips.push({ tool: "frames", label: `≤ ${p.maxFps} fps`, clear: { maxFps: null } });
  const loop = p.loopMode;
  if (loop.kind !== "keep") {
    const label =
      loop.kind === "count" ? `${t("gif.loop.count")} ${loop.times}×` : t(loop.kind === "forever" ? "gif.loop.forever" : "gif.loop.once");
    chips.push({ tool: "frames", label, clear: { loopMode: { kind: "keep" } } });
  }
  return chips;
}

export function Inspector({ editor, jobs, t }: { editor: GifEditor; jobs: GifJobs; t: TranslateFn }) {
  const { doc, params, source, busy } = editor;
  if (!doc || !source) return null;
  if (editor.tool === "split") return <SplitPanel editor={editor} jobs={jobs} t={t} />;
  const chips = editChips(editor, t);
  const out = outputSize(params, source);
  const { preview } = jobs;
  const done = preview.done;
  const change = done && !preview.stale ? sizeChangeLabel(doc.sizeBytes, done.result.bytesOut) : null;
  return (
    <aside className="inspector gif-inspector" data-testid="inspector">
      <InspectorHeader
        title={t("inspector.params")}
        resetLabel={t("inspector.reset")}
        resetHint={t("inspector.resetHint")}
        onReset={editor.reset}
        disabled={busy || !editor.edited}
      />
      <div className="inspector-body">
        <InspectorSection title={t("gif.group.edits")}>
          {chips.length === 0 ? (
            <p className="field-hint">{t("gif.edits.empty")}</p>
          ) : (
            <div className="gif-chips" data-testid="gif-edit-chips">
              {chips.map((chip, i) => (
                <span key={i} className="gif-chip">
                  <button type="button" className="gif-chip-label" disabled={busy} onClick={() => editor.toggleTool(chip.tool)}>
                    {chip.label}
                  </button>
                  <button
                    type="button"
                    className="gif-chip-clear"
                    aria-label={t("gif.options.resetTool")}
                    disabled={busy}
                    onClick={() => (chip.clear === "clips" ? editor.setClips(editor.clips.slice(0, 1)) : editor.setParams(chip.clear))}
                  >
                    <X size={11} />
                  </button>
                </span>
              ))}
            </div>
          )}
        </InspectorSection>
        <Compression editor={editor} t={t} />
        <InspectorSection title={t("gif.group.summary")}>
          <FieldRow label={t("gif.summary.dimensions")} value={formatDimensions(out.width, out.height)}>
            {null}
          </FieldRow>
          <FieldRow
            label={t("gif.summary.framesDuration")}
            value={t("gif.summary.framesValue", { frames: editor.plan.count, duration: formatDuration(editor.plan.durationMs) })}
          >
            {null}
          </FieldRow>
          <FieldRow label={t("gif.summary.outputSize")}>
            <span className="gif-estimate" data-testid="gif-estimate">
              {preview.status === "running" ? (
                t("gif.preview.updating")
              ) : done ? (
                <>
                  <span className={preview.stale ? "is-stale" : undefined}>{formatBytes(done.result.bytesOut)}</span>
                  {change && <span className={`badge is-${change.kind}`}>{change.label}</span>}
                </>
              ) : (
                t("gif.summary.notEstimated")
              )}
              {jobs.canRender && preview.status !== "running" && (
                <button type="button" className="icon-button" aria-label={t("gif.preview.refresh")} onClick={() => void jobs.render()}>
                  <RefreshCw size={13} />
                </button>
              )}
            </span>
          </FieldRow>
        </InspectorSection>
        <SaveSection
          t={t}
          id="gif"
          title={t("compress.group.save")}
          placeholder={EDIT_SUFFIX}
          suffixRequired
          model={{
            output: jobs.output,
            running: busy,
            setSaveMode: jobs.setSaveMode,
            setSuffix: jobs.setSuffix,
            setSuffixEnabled: jobs.setSuffixEnabled,
            chooseOutputDir: async () => {
              const dir = await pickFolder(t("dialog.outputTitle"));
              if (dir) jobs.setOutputDir(dir);
            },
          }}
        />
        {jobs.exportedPath && <AfterExport path={jobs.exportedPath} jobs={jobs} t={t} />}
      </div>
      <RunFooter
        t={t}
        running={jobs.exporting}
        cancelling={false}
        runningText={t("tool.gif-editor.action")}
        canRun={jobs.canExport}
        actionText={t("tool.gif-editor.action")}
        onRun={() => void jobs.exportGif()}
        onCancel={jobs.cancel}
      />
    </aside>
  );
}

function Compression({ editor, t }: { editor: GifEditor; t: TranslateFn }) {
  const { params, busy } = editor;
  const [unit, setUnit] = useState<"MB" | "KB">("MB");
  const [typing, setTyping] = useState<string | null>(null);
  const target = params.targetBytes;
  const off = busy || target !== null;
  return (
    <InspectorSection title={t("gif.group.compression")}>
      <SegmentedControl
        size="small"
        id="gif-preset"
        ariaLabel={t("gif.group.compression")}
        value={presetOf(params)}
        disabled={off}
        onChange={(id) => {
          const preset = COMPRESSION_PRESETS.find((p) => p.id === id)!;
          editor.setParams({ lossy: preset.lossy, colors: preset.colors, targetBytes: null });
        }}
        options={COMPRESSION_PRESETS.map((p) => ({ value: p.id, label: t(`gif.compress.preset.${p.id}`) }))}
      />
      <FieldRow label={t("gif.compress.lossy")} value={String(params.lossy)}>
        <div onPointerDown={editor.beginDrag} onPointerUp={editor.endDrag}>
          <Slider
            id="gif-lossy"
            label={t("gif.compress.lossy")}
            min={0}
            max={160}
            step={5}
            value={params.lossy}
            disabled={off}
            onChange={(lossy) => editor.live((s) => ({ ...s, params: { ...s.params, lossy } }))}
          />
        </div>
      </FieldRow>
      <FieldRow label={t("gif.compress.colors")}>
        <Select
          id="gif-colors"
          ariaLabel={t("gif.compress.colors")}
          value={params.colors === null ? "keep" : String(params.colors)}
          disabled={off}
          onChange={(v) => editor.setParams({ colors: v === "keep" ? null : Number(v) })}
          options={[
            { value: "keep", label: t("gif.compress.colorsKeep") },
            ...[256, 128, 64, 32, 16].map((c) => ({ value: String(c), label: String(c) })),
          ]}
        />
      </FieldRow>
      <div className="field-row-inline">
        <label htmlFor="gif-target">{t("gif.compress.targetSize")}</label>
        <Switch
          id="gif-target"
          label={t("gif.compress.targetSize")}
          checked={target !== null}
          disabled={busy}
          onChange={(on) => editor.setParams({ targetBytes: on ? 5 * MIB : null })}
        />
      </div>
      {target !== null && (
        <div className="button-row is-wrapping">
          {[2, 5, 10].map((mb) => (
            <button
              key={mb}
              type="button"
              className="button is-small"
              aria-pressed={target === mb * MIB}
              disabled={busy}
              onClick={() => {
                setUnit("MB");
                editor.setParams({ targetBytes: mb * MIB });
              }}
            >
              {mb} MB
            </button>
          ))}
          <input
            className="text-input gif-target-input"
            type="number"
            min={0}
            step={unit === "MB" ? 0.5 : 50}
            aria-label={t("gif.compress.targetSize")}
            disabled={busy}
            value={typing ?? targetEntry(target, unit)}
            onChange={(e) => setTyping(e.target.value)}
            onBlur={() => {
              const bytes = typing === null ? null : targetFromEntry(typing, unit);
              if (bytes !== null) editor.setParams({ targetBytes: bytes });
              setTyping(null);
            }}
          />
          <SegmentedControl
            size="small"
            id="gif-target-unit"
            value={unit}
            onChange={setUnit}
            options={[
              { value: "MB", label: "MB" },
              { value: "KB", label: "KB" },
            ]}
          />
        </div>
      )}
    </InspectorSection>
  );
}

function AfterExport({ path, jobs, t }: { path: string; jobs: GifJobs; t: TranslateFn }) {
  const [copied, setCopied] = useState(false);
  return (
    <div className="button-row" data-testid="gif-after-export">
      <button type="button" className="button is-small" onClick={() => jobs.reveal(path)}>
        {t("gif.export.reveal")}
      </button>
      <button
        type="button"
        className="button is-small"
        onClick={() =>
          void jobs.copy(path).then(
            () => {
              setCopied(true);
              notify.success(t("gif.toast.copied"), { duration: 1500 });
              window.setTimeout(() => setCopied(false), 1600);
            },
            (e) => notify.error(String(e)),
          )
        }
      >
        {copied ? t("gif.export.copied") : t("gif.export.copy")}
      </button>
      <span className="field-hint" title={path}>
        {baseName(path)}
      </span>
    </div>
  );
}

function SplitPanel({ editor, jobs, t }: { editor: GifEditor; jobs: GifJobs; t: TranslateFn }) {
  const { doc, params, source, plan, busy } = editor;
  if (!doc || !source) return null;
  const { split, splitResult } = jobs;
  const out = outputSize(params, source);
  const format = split.format;
  return (
    <aside className="inspector gif-inspector" data-testid="gif-split-panel">
      <header className="inspector-header">
        <h2>{t("gif.split.panelTitle")}</h2>
        <button type="button" className="icon-button" aria-label={t("gif.split.exitPanel")} onClick={editor.closeTool}>
          <ArrowLeft size={15} />
        </button>
      </header>
      <div className="inspector-body">
        <InspectorSection title={t("gif.split.formatGroup")}>
          <SegmentedControl
            size="small"
            id="gif-split-format"
            value={format}
            disabled={busy}
            onChange={(f: SplitFormat) => jobs.setSplit({ format: f })}
            options={SPLIT_FORMATS.map((f) => ({ value: f, label: f.toUpperCase() }))}
          />
          {format === "gif" && <p className="field-hint">{t("gif.split.gifHint")}</p>}
          {format === "jpg" && <p className="field-hint">{t("gif.split.jpgHint")}</p>}
          {(format === "jpg" || format === "webp") && (
            <FieldRow label={t("gif.split.quality")} value={String(split.quality)}>
              <Slider
                id="gif-split-quality"
                label={t("gif.split.quality")}
                min={10}
                max={100}
                value={split.quality}
                disabled={busy}
                onChange={(quality) => jobs.setSplit({ quality })}
              />
            </FieldRow>
          )}
        </InspectorSection>
        <InspectorSection title={t("gif.split.summaryGroup")}>
          <FieldRow label={t("gif.split.frameCount")} value={t("gif.header.frames", { count: plan.count })}>
            {null}
          </FieldRow>
          <FieldRow label={t("gif.summary.dimensions")} value={formatDimensions(out.width, out.height)}>
            {null}
          </FieldRow>
          <FieldRow label={t("gif.split.naming")}>
            <span className="gif-split-names" data-testid="gif-split-names">
              {splitNames(splitPrefix(doc.name), plan.count, format)}
            </span>
          </FieldRow>
          {editor.edited && <p className="field-hint">{t("gif.split.editsAppliedHint")}</p>}
        </InspectorSection>
        <InspectorSection title={t("compress.group.save")}>
          <SegmentedControl
            size="small"
            id="gif-split-save"
            value={split.saveMode}
            disabled={busy}
            onChange={(saveMode) => jobs.setSplit({ saveMode })}
            options={[
              { value: "subfolder", label: t("gif.split.saveSubfolder") },
              { value: "custom", label: t("compress.panel.saveCustom") },
            ]}
          />
          <div className="folder-row">
            <span className={jobs.splitFolder ? "folder-path" : "folder-path is-empty"} title={jobs.splitFolder ?? undefined}>
              <bdi>
                {split.saveMode === "subfolder" && jobs.splitFolder
                  ? `${baseName(jobs.splitFolder)}/`
                  : (split.folder ?? t("compress.panel.noFolder"))}
              </bdi>
            </span>
            {split.saveMode === "custom" && (
              <button
                type="button"
                className="button is-small"
                disabled={busy}
                onClick={async () => {
                  const dir = await pickFolder(t("dialog.outputTitle"));
                  if (dir) jobs.setSplit({ folder: dir });
                }}
              >
                {t("compress.panel.chooseFolder")}
              </button>
            )}
          </div>
        </InspectorSection>
        {splitResult && (
          <div className="button-row" data-testid="gif-split-done">
            <span>{t("gif.split.doneSummary", { count: splitResult.frameCount, size: formatBytes(splitResult.totalBytes) })}</span>
            <button type="button" className="button is-small" onClick={() => jobs.reveal(splitResult.firstFile || splitResult.outputDir)}>
              {t("gif.split.openFolder")}
            </button>
          </div>
        )}
      </div>
      <RunFooter
        t={t}
        running={jobs.splitting}
        cancelling={false}
        runningText={t("gif.split.exporting")}
        canRun={jobs.canSplit}
        actionText={t("gif.split.exportAction", { count: plan.count, format: format.toUpperCase() })}
        onRun={() => void jobs.splitFrames()}
        onCancel={jobs.cancel}
      />
    </aside>
  );
}
