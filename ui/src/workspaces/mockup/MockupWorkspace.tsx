// The device-mockup tool: one screenshot framed by a device, a browser shell or a plain card on a
// styled canvas, previewed live with the renderer's layout maths; exports and copies are always
// rendered by the back end.
import { RotateCcw, Smartphone, Trash2, ImagePlus } from "lucide-react";
import { useCallback, useState } from "react";
import { errorText, mockupCopy, mockupExport, revealInFinder } from "../../commands";
import { useI18n } from "../../i18n/I18nProvider";
import { formatBytes } from "../../lib/format";
import { notify } from "../../shell/toast";
import { buildMockupOutputPath } from "../../mockup/layout";
import type { WorkspaceProps } from "../contract";
import { DropOverlay } from "../shared/DropOverlay";
import { IntakePanel } from "../shared/IntakePanel";
import { isTextField, useImageDrops, usePageDrops, useShortcut, useWorkspaceKeys } from "../shared/hooks";
import { DeviceBar } from "./DeviceBar";
import { MockupSettings } from "./MockupSettings";
import { Stage } from "./Stage";
import { useMockupState, type MockupState } from "./state";

// The request both commands send: the canvas-wide values with the selected (else the first) slot's
// device, and in multi mode every slot with its own screenshot, device and framing.
function buildRequest(state: MockupState) {
  const lead = state.slots[state.selected] ?? state.slots[0];
  const config = {
    ...lead.settings,
    device: lead.device,
    canvasPreset: state.canvasPreset,
    exportScale: state.exportScale,
    background: state.background,
    shadow: state.shadow,
  };
  const input = state.slots[0]?.item?.path ?? "";
  const slots =
    state.mode === "multi" && state.slots.length > 1
      ? state.slots.map((s) => ({ input: s.item?.path ?? "", device: s.device, ...s.settings, zIndex: s.zIndex }))
      : undefined;
  return { input, config, ...(slots ? { slots } : {}) };
}

export default function MockupWorkspace({ active }: WorkspaceProps) {
  const { t } = useI18n();
  const state = useMockupState();
  const [busy, setBusy] = useState(false);
  const open = useCallback((target?: number) => void state.pickFile(t("mockup.open.title"), t("mockup.filter.images"), target), [state, t]);

  const run = useCallback(
    async (kind: "export" | "copy") => {
      if (busy || state.slots.length === 0) return;
      const missing = state.slots.findIndex((slot) => !slot.item?.path);
      if (missing >= 0) {
        state.setSelected(missing);
        notify.info(t("mockup.export.needScreenshot"));
        return;
      }
      setBusy(true);
      try {
        const request = buildRequest(state);
        if (kind === "copy") {
          await mockupCopy(request);
          notify.success(t("mockup.copied"));
          return;
        }
        const format = state.background.mode === "transparent" ? "png" : state.options.format;
        const folder = state.options.location === "folder" ? state.options.folder : null;
        const output = buildMockupOutputPath(request.input, format, state.options.suffix, folder);
        const result = await mockupExport({ ...request, output, overwrite: false, format, quality: state.options.quality });
        const written = String(result.output);
        notify.success(`${result.width} × ${result.height} · ${formatBytes(Number(result.bytesOut))}`, {
          action: { label: t("mockup.export.reveal"), onClick: () => void revealInFinder(written).catch(() => undefined) },
        });
      } catch (error) {
        notify.error(errorText(error));
      } finally {
        setBusy(false);
      }
    },
    [busy, state, t],
  );

  useWorkspaceKeys(active, {
    onOpen: () => {
      if (!busy) open(state.mode === "multi" ? state.selected : undefined);
    },
    onRun: () => void run("export"),
  });
  useShortcut(active, (event) => {
    if (!(event.metaKey || event.ctrlKey) || event.key.toLowerCase() !== "c") return;
    if (isTextField(event.target)) return;
    if (window.getSelection()?.toString()) return;
    event.preventDefault();
    void run("copy");
  });
  const desktopDragging = useImageDrops(active, busy, (paths) => void state.addPaths(paths));
  const page = usePageDrops(
    busy,
    (files) =>
      void state.addBrowserFiles(files).then((readable) => {
        if (!readable) notify.error(t("error.readImage"));
      }),
  );
  const dragging = desktopDragging || page.dragging;

  const item = state.item;
  const editing = state.slots.length > 0;
  // The slot the header's open goes to: the selected one, else the first empty one.
  const target = state.slots[state.selected] ?? state.slots.find((slot) => !slot.item);
  return (
    <section
      className="workspace workspace-mockup"
      data-tool="mockup"
      hidden={!active}
      onContextMenu={(e) => e.preventDefault()}
      {...page.handlers}
    >
      <div className="mockup-main">
        <header className="view-header is-wrapping">
          <Smartphone size={16} className="view-header-icon" />
          <h1 className="view-header-title">{t("tool.mockup.label")}</h1>
          {item && (
            <span className="view-header-meta" data-testid="mockup-item">
              {item.name} · {item.width} × {item.height} · {formatBytes(item.sizeBytes)}
            </span>
          )}
          {editing && (
            <div className="view-header-actions">
              <button
                type="button"
                className="button is-small"
                disabled={busy}
                onClick={() => open(state.mode === "multi" ? state.selected : undefined)}
                data-action="replace"
              >
                <ImagePlus size={14} />
                {target && !target.item ? t("mockup.addImage") : t("mockup.replace")}
              </button>
              <button type="button" className="button is-small" disabled={busy} onClick={state.reset} data-action="reset">
                <RotateCcw size={14} />
                {t("mockup.reset")}
              </button>
              <button type="button" className="button is-small" disabled={busy} onClick={state.clear} data-action="clear">
                <Trash2 size={14} />
                {t("mockup.clearList")}
              </button>
            </div>
          )}
        </header>
        {editing ? (
          <>
            <DeviceBar state={state} t={t} busy={busy} />
            <Stage state={state} t={t} active={active} busy={busy} onOpenSlot={open} />
          </>
        ) : (
          <IntakePanel
            icon={Smartphone}
            title={t("mockup.empty.title")}
            hint={t("mockup.empty.hint")}
            filesLabel={t("mockup.open.button")}
            formats={MOCKUP_FORMATS}
            desktopHint={t("mockup.export.desktopOnly")}
            busy={busy}
            onFiles={() => open()}
          />
        )}
      </div>
      {editing && (
        <MockupSettings
          state={state}
          t={t}
          busy={busy}
          onOpenSlot={open}
          onExport={() => void run("export")}
          onCopy={() => void run("copy")}
        />
      )}
      <DropOverlay visible={dragging} title={item ? t("mockup.drop.replace") : t("mockup.drop.open")} formats={MOCKUP_FORMATS} />
    </section>
  );
}

const MOCKUP_FORMATS = "JPG · PNG · WebP · HEIC · TIFF";
