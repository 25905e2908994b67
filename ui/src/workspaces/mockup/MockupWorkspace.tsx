// The device-mockup tool: one screenshot framed by a device, a browser shell or a plain card on a
// styled canvas, previewed live with the renderer's layout maths; exports and copies are always
// rendered by the back end.
import { RefreshCw, RotateCcw, Smartphone, Trash2, ImagePlus } from "lucide-react";
import clsx from "clsx";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { errorText, mockupCopy, mockupExport, revealInFinder } from "../../commands";
import { syncCatalogNow } from "../../mockup/sync";
import { useI18n, type TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes } from "../../lib/format";
import { notify } from "../../shell/toast";
import {
  BROWSER_SHELL_OPTIONS, buildMockupOutputPath, canvasDimensionsForPreset, categoryOfSelection,
  isDeviceRotatable, type DeviceCategory,
} from "../../mockup/layout";
import { drawScene, type PreviewScene } from "../../mockup/preview";
import type { WorkspaceProps } from "../contract";
import { DropOverlay } from "../shared/DropOverlay";
import { IntakePanel } from "../shared/IntakePanel";
import { useImageDrops, useWorkspaceKeys } from "../shared/hooks";
import { MockupSettings } from "./MockupSettings";
import { findVariant, rotateCcw, useMockupState, type MockupState } from "./state";

const CATEGORIES: readonly DeviceCategory[] = ["phone", "tablet", "laptop", "browser", "none"];

// The request both commands send: the canvas-wide values with the selected slot's device, and in
// multi mode every slot with its own screenshot, device and framing.
function buildRequest(state: MockupState) {
  const config = {
    ...state.settings, device: state.device, canvasPreset: state.canvasPreset, exportScale: state.exportScale,
    background: state.background, shadow: state.shadow,
  };
  const input = state.slots[0]?.item?.path ?? "";
  const slots = state.mode === "multi" && state.slots.length > 1
    ? state.slots.map((s) => ({ input: s.item?.path ?? "", device: s.device, ...s.settings, zIndex: s.zIndex }))
    : undefined;
  return { input, config, ...(slots ? { slots } : {}) };
}

function DeviceBar({ state, t, busy }: { state: MockupState; t: TranslateFn; busy: boolean }) {
  const { device, devices } = state;
  const category = device ? categoryOfSelection(device, devices) : "phone";
  const listed = devices.filter((d) => d.category === category && d.variants.length > 0)
    .map((d, index) => ({ d, index })).sort((a, b) => a.d.sortOrder - b.d.sortOrder || a.index - b.index).map(({ d }) => d);
  const current = device?.kind === "raster" ? devices.find((d) => d.id === device.deviceId) : undefined;
  const [syncing, setSyncing] = useState(false);
  const sync = async () => {
    setSyncing(true);
    const next = await syncCatalogNow(t);
    if (next) state.setCatalog(next);
    setSyncing(false);
  };
  const flip = () => {
    if (!device || device.kind !== "raster" || !current) return;
    const now = findVariant(devices, device);
    const target = now?.orientation === "portrait" ? "landscape" : "portrait";
    const name = current.variants.find((v) => v.id === device.variantId)?.displayName.toLowerCase();
    const paired = current.variants.find((v) => v.orientation === target && v.displayName.toLowerCase() === name)
      ?? current.variants.find((v) => v.orientation === target);
    if (paired) state.chooseDevice({ ...device, variantId: paired.id, rotated: false });
    else if (isDeviceRotatable(current)) state.chooseDevice({ ...device, rotated: !device.rotated });
  };
  const version = state.catalog?.manifest.manifestVersion ?? "-";
  return (
    <div className="mockup-device-bar">
      <div className="mockup-chip-grid" role="tablist">
        {CATEGORIES.map((c) => (
          <button key={c} type="button" role="tab" aria-selected={c === category} data-category={c} disabled={busy}
            className={clsx("button is-small", c === category && "is-active")} onClick={() => state.chooseCategory(c)}>
            {t(`mockup.category.${c}`)}
          </button>
        ))}
      </div>
      {category !== "none" && (
        <select className="text-input mockup-device-select" aria-label={t("mockup.device.label")} disabled={busy}
          value={device?.kind === "raster" ? device.deviceId : device?.kind === "procedural" ? device.shell : ""}
          onChange={(event) => {
            const value = event.target.value;
            if (category === "browser") {
              const shell = value as (typeof BROWSER_SHELL_OPTIONS)[number];
              state.chooseDevice({ kind: "procedural", shell, addressBarText: device?.kind === "procedural" ? device.addressBarText : "",
                cornerRadius: 12, showBorder: true });
              return;
            }
            const d = devices.find((x) => x.id === value);
            if (d) state.chooseDevice({ kind: "raster", deviceId: d.id, variantId: d.variants[0].id, rotated: false });
          }}>
          {category === "browser"
            ? BROWSER_SHELL_OPTIONS.map((shell) => <option key={shell} value={shell}>{t(`mockup.shell.${shell}`)}</option>)
            : listed.map((d) => {
              const key = `${d.id}/${d.variants[0].id}`;
              const cached = state.catalog?.cachedVariantKeys.includes(key);
              return <option key={d.id} value={d.id}>{d.displayName} · {d.variants[0].screen.width}×{d.variants[0].screen.height}{cached ? " ✓" : ""}</option>;
            })}
        </select>
      )}
      {current && device?.kind === "raster" && (
        <div className="mockup-colours">
          {current.variants.map((v) => (
            <button key={v.id} type="button" title={v.displayName} aria-label={v.displayName} disabled={busy}
              className={clsx("mockup-colour", v.id === device.variantId && "is-active")} style={{ background: v.hexColor || "#71717A" }}
              onClick={() => state.chooseDevice({ ...device, variantId: v.id })} />
          ))}
          <button type="button" className="button is-small" disabled={busy} onClick={flip}>
            {findVariant(devices, device)?.orientation === "portrait" ? t("mockup.flip.landscape") : t("mockup.flip.portrait")}
          </button>
        </div>
      )}
      <button type="button" className="button is-small" data-action="sync-catalog" disabled={syncing || busy}
        title={t("mockup.catalog.syncTip", { version })} onClick={() => void sync()}>
        <RefreshCw size={14} className={clsx(syncing && "spin")} />
      </button>
    </div>
  );
}

// The preview canvas: the scene at the stage's resolution, redrawn on every change.
function Stage({ state, t }: { state: MockupState; t: TranslateFn }) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const { width, height } = canvasDimensionsForPreset(state.canvasPreset, 1);
  const scene: PreviewScene | null = useMemo(() => {
    if (state.slots.length === 0) return null;
    return {
      width, height, background: state.background, backgroundImage: state.backgroundImage, shadow: state.shadow,
      slots: state.slots.map((slot) => {
        const variant = findVariant(state.devices, slot.device);
        const images = slot.device.kind === "raster" ? state.frames[`${slot.device.deviceId}/${slot.device.variantId}`] : undefined;
        const rotated = slot.device.kind === "raster" && slot.device.rotated;
        return {
          device: slot.device, settings: slot.settings, zIndex: slot.zIndex, screenshot: slot.shot, variant,
          frame: images ? (rotated ? rotateCcw(images.frame) : images.frame) : null,
          maskAlpha: images ? (rotated ? rotateCcw(images.maskAlpha) : images.maskAlpha) : null,
        };
      }),
    };
  }, [state.slots, state.devices, state.frames, state.background, state.backgroundImage, state.shadow, width, height]);
  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas || !scene) return;
    // Fitted into the stage less its margins; drawn at the displayed size times the pixel ratio.
    const stage = canvas.parentElement;
    const fit = Math.max(120, Math.min(((stage?.clientWidth ?? 800) - 88) / width, ((stage?.clientHeight ?? 600) - 56) / height) * Math.max(width, height));
    canvas.style.width = `${Math.round((fit * width) / Math.max(width, height))}px`;
    canvas.style.height = `${Math.round((fit * height) / Math.max(width, height))}px`;
    const long = Math.min(3840, Math.max(640, fit * Math.min(Math.max(window.devicePixelRatio || 1, 1), 3)));
    canvas.width = Math.round((long * width) / Math.max(width, height));
    canvas.height = Math.round((long * height) / Math.max(width, height));
    try {
      drawScene(canvas, scene);
      delete canvas.dataset.error;
    } catch (error) {
      // A preview that cannot be drawn leaves the workspace usable; the export does not depend on it.
      canvas.dataset.error = String(error);
    }
  }, [scene, width, height]);
  const key = state.device?.kind === "raster" ? `${state.device.deviceId}/${state.device.variantId}` : null;
  const error = key ? state.assetErrors[key] : undefined;
  return (
    <div className={clsx("mockup-stage", state.background.mode === "transparent" && "is-checkered")}>
      <canvas ref={canvasRef} id="mockup-preview" className="mockup-canvas" style={{ aspectRatio: `${width} / ${height}` }}
        data-canvas-width={width} data-canvas-height={height} />
      {key && state.loadingKey === key && <p className="mockup-stage-note">{t("mockup.frame.loading")}</p>}
      {error && <p className="mockup-stage-note is-error">{error}</p>}
    </div>
  );
}

export default function MockupWorkspace({ active }: WorkspaceProps) {
  const { t } = useI18n();
  const state = useMockupState();
  const [busy, setBusy] = useState(false);
  const open = useCallback((target?: number) => void state.pickFile(t("mockup.open.title"), t("mockup.filter.images"), target),
    [state, t]);

  const run = useCallback(async (kind: "export" | "copy") => {
    if (busy || !state.device) return;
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
  }, [busy, state, t]);

  useWorkspaceKeys(active, { onOpen: () => open(state.mode === "multi" ? state.selected : undefined), onRun: () => void run("export") });
  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      if (!(event.metaKey || event.ctrlKey) || event.key.toLowerCase() !== "c") return;
      const target = event.target as HTMLElement | null;
      if (target && (target.tagName === "INPUT" || target.tagName === "TEXTAREA")) return;
      if (window.getSelection()?.toString()) return;
      event.preventDefault();
      void run("copy");
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [active, run]);
  const dragging = useImageDrops(active, busy, (paths) => paths[0] && void state.addPath(paths[0]));

  const item = state.item;
  const editing = state.slots.length > 0;
  return (
    <section className="workspace workspace-mockup" data-tool="mockup" hidden={!active} onContextMenu={(e) => e.preventDefault()}>
      <div className="mockup-main">
        <header className="view-header">
          <Smartphone size={16} className="view-header-icon" />
          <h1 className="view-header-title">{t("tool.mockup.label")}</h1>
          {item && (
            <span className="view-header-meta" data-testid="mockup-item">
              {item.name} · {item.width} × {item.height} · {formatBytes(item.sizeBytes)}
            </span>
          )}
          {editing && (
            <div className="view-header-actions">
              <button type="button" className="button is-small" disabled={busy} onClick={() => open(state.mode === "multi" ? state.selected : undefined)} data-action="replace">
                <ImagePlus size={14} />{t("mockup.replace")}
              </button>
              <button type="button" className="button is-small" disabled={busy} onClick={state.reset} data-action="reset">
                <RotateCcw size={14} />{t("mockup.reset")}
              </button>
              <button type="button" className="button is-small" disabled={busy} onClick={state.clear} data-action="clear">
                <Trash2 size={14} />{t("mockup.clearList")}
              </button>
            </div>
          )}
        </header>
        {editing ? (
          <>
            <DeviceBar state={state} t={t} busy={busy} />
            <Stage state={state} t={t} />
          </>
        ) : (
          <IntakePanel icon={Smartphone} title={t("mockup.empty.title")} hint={t("mockup.empty.hint")} filesLabel={t("mockup.open.button")}
            formats={MOCKUP_FORMATS} desktopHint={t("mockup.export.desktopOnly")} busy={busy} onFiles={() => open()} />
        )}
      </div>
      {editing && <MockupSettings state={state} t={t} busy={busy} onOpenSlot={open} onExport={() => void run("export")} onCopy={() => void run("copy")} />}
      <DropOverlay visible={dragging} title={item ? t("mockup.drop.replace") : t("mockup.drop.open")} formats={MOCKUP_FORMATS} />
    </section>
  );
}

const MOCKUP_FORMATS = "JPG · PNG · WebP · HEIC · TIFF";
