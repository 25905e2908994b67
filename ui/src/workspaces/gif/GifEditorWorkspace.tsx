// The GIF editor: one animated GIF, or several merged one after another, edited live in the
// interface and rendered by the back end for previews, export and frame split.
import { ArrowRight, Film, Redo2, Undo2, X } from "lucide-react";
import { SegmentedControl } from "../../components/SegmentedControl";
import { Spinner } from "../../components/Spinner";
import { desktop } from "../../commands";
import { useI18n, type TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, formatDimensions } from "../../lib/format";
import { keyNames, shortcutLabel } from "../../shell/platform";
import { usePlatform } from "../../shell/usePlatform";
import type { WorkspaceProps } from "../contract";
import { DropOverlay } from "../shared/DropOverlay";
import { useImageDrops, usePageDrops } from "../shared/hooks";
import { IntakePanel } from "../shared/IntakePanel";
import { outputSize } from "./geometry";
import { Inspector } from "./Inspector";
import { Stage } from "./Stage";
import { Timeline } from "./Timeline";
import { Toolbar } from "./Toolbar";
import { ToolOptions } from "./ToolOptions";
import { useGifEditor, type GifEditor } from "./useGifEditor";
import { useGifJobs, type GifJobs } from "./useGifJobs";
import { useGifKeys } from "./useGifKeys";

export default function GifEditorWorkspace({ active }: WorkspaceProps) {
  const { t } = useI18n();
  const editor = useGifEditor(t);
  const jobs = useGifJobs(editor, t);
  useGifKeys(active, editor, jobs);
  const dragging = useImageDrops(active, editor.busy, (paths) => void editor.drop(paths));
  const page = usePageDrops(editor.busy, (files) => void editor.openBrowserFiles(files));
  const { doc } = editor;
  return (
    <section
      className="workspace workspace-batch gif-workspace"
      data-tool="gif-editor"
      hidden={!active}
      onContextMenu={(event) => event.preventDefault()}
      {...page.handlers}
    >
      <Header editor={editor} jobs={jobs} t={t} />
      <div className="workspace-batch-main">
        {doc ? (
          <>
            <Toolbar editor={editor} t={t} />
            <div className="workspace-batch-body gif-body">
              <ToolOptions editor={editor} t={t} />
              <StageBar editor={editor} jobs={jobs} t={t} />
              <Stage editor={editor} jobs={jobs} t={t} />
              <Timeline editor={editor} t={t} />
            </div>
            <Inspector editor={editor} jobs={jobs} t={t} />
          </>
        ) : (
          <div className="workspace-batch-body">
            <IntakePanel
              icon={Film}
              title={t("gif.picker.title")}
              hint={t("gif.picker.hint")}
              filesLabel={t("gif.picker.button")}
              formats={t("gif.picker.formats")}
              busy={editor.loading}
              onFiles={() => void editor.pick()}
            />
          </div>
        )}
        <DropOverlay visible={dragging || page.dragging} title={t("drop.release")} formats={t("gif.dropSupports")} />
      </div>
    </section>
  );
}

function Header({ editor, jobs, t }: { editor: GifEditor; jobs: GifJobs; t: TranslateFn }) {
  const { doc, clips, source, params, history, busy } = editor;
  const platform = usePlatform();
  const out = doc && source ? outputSize(params, source) : null;
  const more = clips.length - 1;
  return (
    <header className="view-header">
      <Film size={16} className="view-header-icon" />
      <h1 className="view-header-title">{t("tool.gif-editor.label")}</h1>
      {doc && out && (
        <>
          <span className="view-header-meta" title={clips.map((c) => c.name).join(" + ")} data-testid="gif-name">
            · {doc.name}
            {more > 0 ? ` (+${more})` : ""}
          </span>
          <span className="view-header-meta" data-testid="gif-size">
            {formatDimensions(doc.width, doc.height)}
            {(out.width !== doc.width || out.height !== doc.height) && (
              <>
                {" "}
                <ArrowRight size={12} /> {formatDimensions(out.width, out.height)}
              </>
            )}
          </span>
          <span className="view-header-meta">
            {t("gif.header.frames", { count: doc.frameCount })} · {formatBytes(doc.sizeBytes)}
          </span>
        </>
      )}
      {editor.loading && <Spinner />}
      <div className="view-header-actions">
        {doc && (
          <>
            <button
              type="button"
              className="icon-button"
              aria-label={t("gif.history.undo")}
              title={`${t("gif.history.undo")} (${shortcutLabel("Z", platform, { names: keyNames(t) })})`}
              disabled={busy || history.past.length === 0}
              onClick={editor.undo}
              data-action="undo"
            >
              <Undo2 size={15} />
            </button>
            <button
              type="button"
              className="icon-button"
              aria-label={t("gif.history.redo")}
              title={`${t("gif.history.redo")} (${shortcutLabel("Z", platform, { shift: true, names: keyNames(t) })})`}
              disabled={busy || history.future.length === 0}
              onClick={editor.redo}
              data-action="redo"
            >
              <Redo2 size={15} />
            </button>
            <button type="button" className="button is-small" disabled={busy || editor.loading} onClick={() => void editor.pick()}>
              {t("gif.header.changeGif")}
            </button>
            <button
              type="button"
              className="button is-small"
              disabled={busy}
              onClick={() => {
                jobs.cancel();
                editor.clear();
              }}
              data-action="clear"
            >
              <X size={13} />
              {t("gif.header.clear")}
            </button>
          </>
        )}
      </div>
    </header>
  );
}

function StageBar({ editor, jobs, t }: { editor: GifEditor; jobs: GifJobs; t: TranslateFn }) {
  const showCompare = (editor.edited || editor.stageMode === "preview") && editor.tool !== "crop";
  return (
    <div className="gif-stage-bar">
      <SegmentedControl
        size="small"
        id="gif-stage-mode"
        value={editor.stageMode}
        onChange={editor.setStageMode}
        options={[
          { value: "edit", label: t("gif.stage.modeEdit") },
          { value: "preview", label: t("gif.stage.modePreview"), disabled: !desktop },
        ]}
      />
      {showCompare && (
        <button
          type="button"
          className="button is-small"
          title={t("gif.stage.holdCompareHint")}
          aria-pressed={editor.comparing}
          onPointerDown={() => editor.setComparing(true)}
          onPointerUp={() => editor.setComparing(false)}
          onPointerLeave={() => editor.setComparing(false)}
          data-action="compare"
        >
          {t("gif.stage.holdCompare")}
        </button>
      )}
      {jobs.preview.status === "running" && (
        <span className="field-hint">
          <Spinner /> {t("gif.preview.updating")}
        </span>
      )}
    </div>
  );
}
