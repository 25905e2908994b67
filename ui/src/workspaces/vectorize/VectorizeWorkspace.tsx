// The Image to SVG tool: one raster image traced live into an SVG preview, exported or copied.
import clsx from "clsx";
import { Check, Copy, FolderOpen, ImagePlus, PenTool, X } from "lucide-react";
import { useState } from "react";
import { onRadioGroupKeyDown, radioTabIndex } from "../../components/radioGroup";
import { SegmentedControl } from "../../components/SegmentedControl";
import { Spinner } from "../../components/Spinner";
import { Tip } from "../../components/Tip";
import { desktop } from "../../commands";
import { useI18n } from "../../i18n/I18nProvider";
import { formatBytes, formatDimensions } from "../../lib/format";
import type { WorkspaceProps } from "../contract";
import { FormatBadge } from "../shared/controls";
import { DropOverlay } from "../shared/DropOverlay";
import { isTextField, useImageDrops, usePageDrops, useShortcut, useWorkspaceKeys } from "../shared/hooks";
import { IntakePanel } from "../shared/IntakePanel";
import { revealFile } from "../shared/ItemMenu";
import { copyable } from "./preview";
import { useVectorize, type VectorizeModel } from "./useVectorize";
import { VectorizeInspector } from "./VectorizeInspector";
import { VectorizeViewer, type StageBackground, type ViewMode } from "./VectorizeViewer";

const BACKGROUNDS: readonly StageBackground[] = ["checker", "white", "black"];

// Command or Control with C copies the markup, unless a field has the focus or text is selected.
function useCopyKey(active: boolean, model: VectorizeModel) {
  useShortcut(active, (event) => {
    if (!(event.metaKey || event.ctrlKey) || event.altKey || event.shiftKey || event.key.toLowerCase() !== "c") return;
    if (isTextField(event.target)) return;
    if ((window.getSelection()?.toString() ?? "") !== "") return;
    if (!copyable(model.preview)) return;
    event.preventDefault();
    void model.copySvg();
  });
}

export default function VectorizeWorkspace({ active }: WorkspaceProps) {
  const { t, locale } = useI18n();
  const model = useVectorize(t);
  const { doc, preview, exporting } = model;
  const [view, setView] = useState<ViewMode>("split");
  const [background, setBackground] = useState<StageBackground>("checker");
  const desktopDragging = useImageDrops(active, exporting, (paths) => paths[0] && void model.openPath(paths[0]));
  const page = usePageDrops(exporting, (files) => files[0] && void model.openBrowserFile(files[0]));
  const dragging = desktopDragging || page.dragging;
  useWorkspaceKeys(active, { onOpen: () => void model.open(), onRun: () => void model.exportSvg() });
  useCopyKey(active, model);

  const tracing = preview.status === "running";
  const hasPreview = preview.svgSrc !== null;
  // A failed preview replaces the last one's figures until the next change retraces.
  const failed = preview.status === "error";
  const figures = hasPreview && !failed;
  const number = (count: number) => count.toLocaleString(locale);
  const smaller = figures && doc !== null && (preview.tracedWidth < doc.width || preview.tracedHeight < doc.height);

  return (
    <section className="workspace workspace-batch workspace-vectorize" data-tool="vectorize" hidden={!active} {...page.handlers}>
      <header className="view-header">
        <PenTool size={16} className="view-header-icon" />
        <h1 className="view-header-title">{t("tool.vectorize.label")}</h1>
        {doc && (
          <>
            <Tip label={doc.path || doc.name}>
              <span className="view-header-meta vectorize-name" data-testid="doc-name">
                {doc.name}
              </span>
            </Tip>
            <FormatBadge format={doc.format} />
            {(model.loading || tracing) && <Spinner className="view-header-spinner" />}
            <div className="view-header-actions">
              <SegmentedControl
                size="small"
                value={view}
                onChange={setView}
                ariaLabel={t("vectorize.view.split")}
                id="vectorize-view"
                options={(["split", "svg", "original"] as const).map((value) => ({ value, label: t(`vectorize.view.${value}`) }))}
              />
              <div className="vectorize-swatches" role="radiogroup" onKeyDown={(event) => onRadioGroupKeyDown(event)}>
                {BACKGROUNDS.map((value, i) => (
                  <Tip key={value} label={t(`vectorize.bg.${value}`)}>
                    <button
                      type="button"
                      role="radio"
                      aria-checked={background === value}
                      tabIndex={radioTabIndex(i, BACKGROUNDS.indexOf(background), () => true)}
                      aria-label={t(`vectorize.bg.${value}`)}
                      className={clsx(
                        "vectorize-swatch",
                        `vectorize-bg-${value}`,
                        value === "checker" && "checkerboard",
                        background === value && "is-selected",
                      )}
                      onClick={() => setBackground(value)}
                    />
                  </Tip>
                ))}
              </div>
              <button
                type="button"
                className="button is-small"
                disabled={exporting}
                onClick={() => void model.open()}
                data-action="replace"
              >
                <ImagePlus size={14} />
                {t("vectorize.changeImage")}
              </button>
              <Tip label={t("vectorize.closeImage")}>
                <button
                  type="button"
                  className="icon-button"
                  aria-label={t("vectorize.closeImage")}
                  disabled={exporting}
                  onClick={model.clear}
                  data-action="clear"
                >
                  <X size={15} />
                </button>
              </Tip>
            </div>
          </>
        )}
        {!doc && model.loading && <Spinner className="view-header-spinner" />}
      </header>
      <div className="workspace-batch-main">
        <div className="workspace-batch-body">
          {doc ? (
            <>
              <VectorizeViewer model={model} view={view} background={background} t={t} />
              <footer className="summary-bar vectorize-footer" data-testid="vectorize-footer">
                <span className="vectorize-status" data-testid="vectorize-status">
                  {tracing ? (
                    <>
                      <Spinner /> {t("vectorize.status.running")}
                    </>
                  ) : failed ? (
                    <span className="is-error">{preview.error || t("vectorize.error.failed")}</span>
                  ) : model.lastExport ? (
                    t("vectorize.status.exported")
                  ) : hasPreview ? (
                    t("vectorize.status.ready")
                  ) : null}
                  {figures && (
                    <>
                      {" "}
                      {t("vectorize.status.paths", { count: number(preview.pathCount) })}
                      {" · "}
                      {t("vectorize.status.colors", { count: number(preview.colorCount) })}
                      {" · "}
                      {preview.elapsedMs} ms
                      {smaller && (
                        <>
                          {" "}
                          ·{" "}
                          <span data-testid="traced-at">
                            {t("vectorize.status.tracedAt", { dims: formatDimensions(preview.tracedWidth, preview.tracedHeight) })}
                          </span>
                        </>
                      )}
                    </>
                  )}
                </span>
                <span className="summary-sizes">
                  <span className="is-mono">
                    {formatBytes(doc.sizeBytes)}
                    {figures && <> → {formatBytes(preview.bytesOut)}</>}
                  </span>
                  {model.lastExport && (
                    <button
                      type="button"
                      className="button is-small"
                      onClick={() => revealFile(model.lastExport!, t("toast.openFailed"))}
                      data-action="reveal-output"
                    >
                      <FolderOpen size={14} />
                      {t("vectorize.revealOutput")}
                    </button>
                  )}
                  <Tip label={t("vectorize.copyCodeHint")}>
                    <button
                      type="button"
                      className="button is-small"
                      disabled={!desktop || !copyable(preview) || exporting}
                      onClick={() => void model.copySvg()}
                      data-action="copy-svg"
                    >
                      {model.copied ? <Check size={14} /> : <Copy size={14} />}
                      {t("vectorize.copyCode")}
                    </button>
                  </Tip>
                </span>
              </footer>
            </>
          ) : (
            <IntakePanel
              icon={PenTool}
              title={t("vectorize.picker.title")}
              hint={t("vectorize.picker.hint")}
              filesLabel={t("vectorize.picker.button")}
              formats={t("vectorize.picker.formats")}
              desktopHint={t("vectorize.error.desktop")}
              busy={model.loading}
              onFiles={() => void model.open()}
            />
          )}
          <DropOverlay visible={dragging} title={t("drop.release")} formats={t("vectorize.picker.formats")} />
        </div>
        {doc && <VectorizeInspector model={model} t={t} />}
      </div>
    </section>
  );
}
