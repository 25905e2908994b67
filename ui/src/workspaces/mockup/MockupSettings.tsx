// The settings panel: composition, canvas, background, style and screen, export.
import clsx from "clsx";
import { desktop, openDialog, assetUrl } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { SegmentedControl } from "../../components/SegmentedControl";
import {
  CANVAS_PRESET_OPTIONS,
  MOCKUP_POSITION_PRESETS,
  MULTI_DEVICE_TEMPLATES,
  ROTATION_ANGLE_PRESETS,
  SHADOW_PRESET_VALUES,
  DEFAULT_SCREEN_BACKGROUND,
  canvasDimensionsForPreset,
  categoryOfSelection,
  matchPositionPreset,
  type PositionPreset,
  type ScreenFit,
  type ShadowPreset,
} from "../../mockup/layout";
import { ColorField } from "../shared/ColorField";
import { FolderRow } from "../shared/batch";
import { InspectorSection, FieldRow, Slider, Switch, TextInput } from "../shared/controls";
import { BackgroundControl } from "./BackgroundControl";
import { withDetectedInsets } from "./notch";
import { findVariant, loadImage, rotateCcw, type MockupState } from "./state";
import { formatPercent } from "../../lib/format";

const SHADOWS: readonly ShadowPreset[] = ["none", "soft", "floating", "dramatic"];
const FITS: readonly ScreenFit[] = ["cover", "contain", "window", "stretch"];

export function MockupSettings({
  state,
  t,
  busy,
  onExport,
  onCopy,
  onOpenSlot,
}: {
  state: MockupState;
  t: TranslateFn;
  busy: boolean;
  onExport: () => void;
  onCopy: () => void;
  onOpenSlot: (slot: number) => void;
}) {
  const { settings: s, device, background: bg, shadow, options } = state;
  // Multi mode without a selected device: its values are not shown and cannot be changed.
  const noSlot = state.mode === "multi" && state.selected < 0;
  const size = canvasDimensionsForPreset(state.canvasPreset, state.exportScale);
  const position = matchPositionPreset(s);
  const transparent = bg.mode === "transparent";
  const format = transparent ? "png" : options.format;
  const procedural = device?.kind === "procedural" ? device : null;
  // A notch or camera island: the published top inset, else laptops (their menu-bar cut-out).
  const images = device?.kind === "raster" ? state.frames[`${device.deviceId}/${device.variantId}`] : undefined;
  const frame = images && device?.kind === "raster" ? (device.rotated ? rotateCcw(images.frame) : images.frame) : null;
  const variant = device ? withDetectedInsets(findVariant(state.devices, device), frame) : null;
  const hasNotch = variant
    ? (variant.safeInsets?.top ?? 0) > 0 ||
      (!variant.safeInsets && device !== null && categoryOfSelection(device, state.devices) === "laptop")
    : false;
  const anyPath = state.slots.some((slot) => !!slot.item?.path);
  const canExport = desktop && !busy && anyPath && (options.location === "original" || !!options.folder);

  const chooseImage = async () => {
    const chosen = await openDialog({
      title: t("mockup.bg.choose"),
      filters: [{ name: t("mockup.filter.images"), extensions: ["jpg", "jpeg", "png", "webp"] }],
    });
    return (Array.isArray(chosen) ? chosen[0] : chosen) || null;
  };
  const chooseBackgroundImage = async () => {
    const path = await chooseImage();
    if (!path) return;
    state.setBackground({ ...bg, mode: "image", imagePath: path });
    state.setBackgroundImage(await loadImage(assetUrl(path)).catch(() => null));
  };
  const chooseFolder = async () => {
    const chosen = await openDialog({ title: t("mockup.export.chooseFolderTitle"), directory: true });
    const folder = Array.isArray(chosen) ? chosen[0] : chosen;
    if (folder) state.setOptions({ ...options, location: "folder", folder });
  };

  return (
    <aside className="inspector mockup-settings" aria-label={t("mockup.settings.title")}>
      <header className="inspector-header">
        <h2>{t("mockup.settings.title")}</h2>
        <span className="field-hint" data-testid="canvas-size">
          {size.width} × {size.height}
        </span>
      </header>
      <div className="inspector-body">
        <InspectorSection title={t("mockup.group.composition")}>
          <SegmentedControl
            size="small"
            value={state.mode}
            disabled={busy}
            ariaLabel={t("mockup.group.composition")}
            onChange={(mode) => state.setMode(mode)}
            options={[
              { value: "single", label: t("mockup.mode.single") },
              { value: "multi", label: t("mockup.mode.multi") },
            ]}
          />
          {state.mode === "multi" && (
            <>
              <div className="mockup-chip-grid">
                {MULTI_DEVICE_TEMPLATES.map((tpl) => (
                  <button
                    key={tpl.id}
                    type="button"
                    data-template={tpl.id}
                    disabled={busy}
                    className={clsx("button is-small", state.templateId === tpl.id && "is-active")}
                    onClick={() => state.setMode("multi", tpl.id)}
                  >
                    {tpl.label}
                  </button>
                ))}
              </div>
              <div className="mockup-chip-grid">
                {state.slots.map((slot, i) => (
                  <button
                    key={slot.id}
                    type="button"
                    data-slot={i + 1}
                    disabled={busy}
                    className={clsx("button is-small", state.selected === i && "is-active", !slot.item && "is-empty")}
                    onClick={() => state.setSelected(i)}
                  >
                    #{i + 1}
                  </button>
                ))}
                <button type="button" className="button is-small" disabled={busy} onClick={() => onOpenSlot(state.selected)}>
                  {state.slots[state.selected]?.item ? t("mockup.replace") : t("mockup.addImage")}
                </button>
              </div>
            </>
          )}
          <fieldset className="mockup-slot-fields" disabled={noSlot}>
            <div className="mockup-chip-grid" hidden={state.mode === "multi"}>
              {(Object.keys(MOCKUP_POSITION_PRESETS) as PositionPreset[]).map((id) => (
                <button
                  key={id}
                  type="button"
                  className={clsx("button is-small", position === id && "is-active")}
                  disabled={busy || noSlot}
                  data-position={id}
                  onClick={() => state.setSettings(MOCKUP_POSITION_PRESETS[id])}
                >
                  {t(`mockup.position.${id}`)}
                </button>
              ))}
            </div>
            <FieldRow label={t("mockup.deviceSize")} value={noSlot ? "—" : formatPercent(s.deviceScale * 100)}>
              <Slider
                min={40}
                max={130}
                value={Math.round(s.deviceScale * 100)}
                disabled={busy || noSlot}
                label={t("mockup.deviceSize")}
                onChange={(v) => state.setSettings({ deviceScale: v / 100 })}
              />
            </FieldRow>
            <div className="mockup-chip-grid">
              {ROTATION_ANGLE_PRESETS.map((deg) => (
                <button
                  key={deg}
                  type="button"
                  className={clsx("button is-small", Math.abs(s.rotationDeg - deg) < 0.5 && "is-active")}
                  disabled={busy || noSlot}
                  onClick={() => state.setSettings({ rotationDeg: deg })}
                >
                  {deg > 0 ? `+${deg}°` : `${deg}°`}
                </button>
              ))}
            </div>
          </fieldset>
        </InspectorSection>

        <InspectorSection title={t("mockup.group.canvas")}>
          <div className="mockup-chip-grid" id="mockup-aspects">
            {CANVAS_PRESET_OPTIONS.map((o) => (
              <button
                key={o.id}
                type="button"
                className={clsx("button is-small", state.canvasPreset === o.id && "is-active")}
                disabled={busy}
                data-aspect={o.id}
                onClick={() => state.setCanvasPreset(o.id)}
              >
                {o.id}
              </button>
            ))}
          </div>
        </InspectorSection>

        <InspectorSection title={t("mockup.group.background")}>
          <BackgroundControl
            id="mockup"
            value={bg}
            onChange={state.setBackground}
            t={t}
            busy={busy}
            allowTransparent
            onChooseImage={desktop ? () => void chooseBackgroundImage() : undefined}
            onRemoveImage={() => state.setBackgroundImage(null)}
          />
        </InspectorSection>

        <InspectorSection title={t("mockup.group.style")}>
          <SegmentedControl
            size="small"
            value={shadow.preset}
            disabled={busy}
            ariaLabel={t("mockup.shadow.title")}
            onChange={(preset) => state.setShadow({ preset, ...SHADOW_PRESET_VALUES[preset] })}
            options={SHADOWS.map((value) => ({ value, label: t(`mockup.shadow.${value}`) }))}
          />
          {shadow.preset !== "none" && (
            <FieldRow label={t("mockup.shadow.intensity")} value={formatPercent(shadow.opacity * 100)}>
              <Slider
                min={5}
                max={85}
                value={Math.round(shadow.opacity * 100)}
                disabled={busy}
                label={t("mockup.shadow.intensity")}
                onChange={(v) => state.setShadow({ ...shadow, opacity: v / 100 })}
              />
            </FieldRow>
          )}
          <fieldset className="mockup-slot-fields" disabled={noSlot}>
            {!(procedural?.shell === "card-plain") && (
              <FieldRow label={t("mockup.fit.title")}>
                <SegmentedControl
                  size="small"
                  value={s.screenFit}
                  disabled={busy || noSlot}
                  ariaLabel={t("mockup.fit.title")}
                  onChange={(screenFit) => state.setSettings({ screenFit })}
                  options={FITS.map((value) => ({ value, label: t(`mockup.fit.${value}`) }))}
                />
              </FieldRow>
            )}
            {s.screenFit === "window" && (
              <>
                <FieldRow label={t("mockup.window.size")} value={formatPercent(s.screenWindowScale * 100)}>
                  <Slider
                    min={40}
                    max={100}
                    value={Math.round(s.screenWindowScale * 100)}
                    disabled={busy || noSlot}
                    label={t("mockup.window.size")}
                    onChange={(v) => state.setSettings({ screenWindowScale: v / 100 })}
                  />
                </FieldRow>
                {hasNotch && (
                  <FieldRow label={t("mockup.window.avoidNotch")}>
                    <Switch
                      checked={s.screenAvoidNotch}
                      disabled={busy || noSlot}
                      label={t("mockup.window.avoidNotch")}
                      onChange={(screenAvoidNotch) => state.setSettings({ screenAvoidNotch })}
                    />
                  </FieldRow>
                )}
                <FieldRow label={t("mockup.wallpaper.title")}>
                  <SegmentedControl
                    size="small"
                    value={s.screenBgSource}
                    disabled={busy || noSlot}
                    ariaLabel={t("mockup.wallpaper.title")}
                    onChange={(screenBgSource) => state.setSettings({ screenBgSource })}
                    options={[
                      { value: "matchCanvas", label: t("mockup.wallpaper.matchCanvas") },
                      { value: "custom", label: t("mockup.wallpaper.custom") },
                    ]}
                  />
                </FieldRow>
                {s.screenBgSource === "custom" && (
                  <BackgroundControl
                    id="mockup-wallpaper"
                    t={t}
                    busy={busy}
                    value={s.screenBackground.mode === "transparent" ? DEFAULT_SCREEN_BACKGROUND : s.screenBackground}
                    onChange={(screenBackground) => state.setSettings({ screenBackground })}
                    onChooseImage={
                      desktop
                        ? () =>
                            void chooseImage().then((imagePath) => {
                              if (!imagePath) return;
                              state.setSettings({ screenBackground: { ...s.screenBackground, mode: "image", imagePath } });
                              state.loadWallpaper(imagePath);
                            })
                        : undefined
                    }
                  />
                )}
                <FieldRow label={t("mockup.window.radius")} value={`${s.screenWindowRadius} px`}>
                  <Slider
                    min={0}
                    max={24}
                    value={s.screenWindowRadius}
                    disabled={busy || noSlot}
                    label={t("mockup.window.radius")}
                    onChange={(screenWindowRadius) => state.setSettings({ screenWindowRadius })}
                  />
                </FieldRow>
                <FieldRow label={t("mockup.window.shadow")}>
                  <Switch
                    checked={s.screenWindowShadow}
                    disabled={busy || noSlot}
                    label={t("mockup.window.shadow")}
                    onChange={(screenWindowShadow) => state.setSettings({ screenWindowShadow })}
                  />
                </FieldRow>
              </>
            )}
            {s.screenFit === "contain" && (
              <FieldRow label={t("mockup.fill.title")}>
                <SegmentedControl
                  size="small"
                  value={s.containFillColor}
                  disabled={busy || noSlot}
                  ariaLabel={t("mockup.fill.title")}
                  onChange={(containFillColor) => state.setSettings({ containFillColor })}
                  options={[
                    { value: "auto", label: t("mockup.fill.auto") },
                    { value: "#000000", label: t("mockup.fill.black") },
                    { value: "#FFFFFF", label: t("mockup.fill.white") },
                  ]}
                />
                {s.containFillColor !== "auto" && (
                  <ColorField
                    id="mockup-contain-fill"
                    value={s.containFillColor}
                    disabled={busy || noSlot}
                    pickLabel={t("mockup.fill.title")}
                    onChange={(containFillColor) => state.setSettings({ containFillColor })}
                  />
                )}
              </FieldRow>
            )}
            {(s.screenFit === "cover" || s.screenFit === "window") && (Math.abs(s.screenPanX) > 0.01 || Math.abs(s.screenPanY) > 0.01) && (
              <button
                type="button"
                className="button is-small"
                data-action="reset-focus"
                disabled={busy || noSlot}
                onClick={() => state.setSettings({ screenPanX: 0, screenPanY: 0 })}
              >
                {t("mockup.fit.resetFocus")}
              </button>
            )}
            {procedural && <FieldRow label={procedural.shell === "card-plain" ? t("mockup.card.title") : t("mockup.shell.title")} />}
            {procedural && procedural.shell !== "card-plain" && (
              <FieldRow label={t("mockup.shell.address")}>
                <TextInput
                  value={procedural.addressBarText}
                  placeholder="velmora.app"
                  disabled={busy || noSlot}
                  label={t("mockup.shell.address")}
                  onChange={(addressBarText) => state.chooseDevice({ ...procedural, addressBarText })}
                />
              </FieldRow>
            )}
            {procedural && (
              <>
                <FieldRow label={t("mockup.shell.radius")} value={`${procedural.cornerRadius} px`}>
                  <Slider
                    min={0}
                    max={procedural.shell === "card-plain" ? 36 : 24}
                    value={procedural.cornerRadius}
                    disabled={busy || noSlot}
                    label={t("mockup.shell.radius")}
                    onChange={(cornerRadius) => state.chooseDevice({ ...procedural, cornerRadius })}
                  />
                </FieldRow>
                <FieldRow label={t("mockup.shell.border")}>
                  <Switch
                    checked={procedural.showBorder}
                    disabled={busy || noSlot}
                    label={t("mockup.shell.border")}
                    onChange={(showBorder) => state.chooseDevice({ ...procedural, showBorder })}
                  />
                </FieldRow>
              </>
            )}
          </fieldset>
        </InspectorSection>

        <InspectorSection title={t("mockup.group.export")}>
          <SegmentedControl
            size="small"
            value={String(state.exportScale)}
            disabled={busy}
            ariaLabel={t("mockup.export.scale")}
            onChange={(v) => state.setExportScale(Number(v))}
            options={[
              { value: "1", label: "1× (1920px)" },
              { value: "2", label: "2× (3840px)" },
            ]}
          />
          <SegmentedControl
            size="small"
            value={format}
            disabled={busy || transparent}
            ariaLabel={t("mockup.export.format")}
            onChange={(f) => state.setOptions({ ...options, format: f })}
            options={[
              { value: "png", label: "PNG" },
              { value: "jpeg", label: "JPG" },
              { value: "webp", label: "WebP" },
            ]}
          />
          {format !== "png" && (
            <FieldRow label={t("mockup.export.quality")} value={formatPercent(options.quality)}>
              <Slider
                min={60}
                max={100}
                value={options.quality}
                disabled={busy}
                label={t("mockup.export.quality")}
                onChange={(quality) => state.setOptions({ ...options, quality })}
              />
            </FieldRow>
          )}
          <SegmentedControl
            size="small"
            value={options.location}
            disabled={busy}
            ariaLabel={t("mockup.export.location")}
            onChange={(location) => (location === "folder" ? void chooseFolder() : state.setOptions({ ...options, location }))}
            options={[
              { value: "original", label: t("mockup.export.original") },
              { value: "folder", label: t("mockup.export.chooseFolder") },
            ]}
          />
          {options.location === "folder" && options.folder && (
            <FolderRow model={{ output: { outputDir: options.folder }, running: busy, chooseOutputDir: chooseFolder }} t={t} named />
          )}
          <FieldRow label={t("mockup.export.suffix")}>
            <TextInput
              value={options.suffix}
              placeholder="-mockup"
              disabled={busy}
              label={t("mockup.export.suffix")}
              onChange={(suffix) => state.setOptions({ ...options, suffix })}
            />
          </FieldRow>
        </InspectorSection>
      </div>
      <footer className="inspector-footer button-row">
        {!desktop && <p className="field-hint">{t("mockup.export.desktopOnly")}</p>}
        <button type="button" className="button" data-action="copy" disabled={!desktop || busy || !anyPath} onClick={onCopy}>
          {t("mockup.copy")}
        </button>
        <button type="button" className="button is-primary" data-action="export" disabled={!canExport} onClick={onExport}>
          {busy ? t("mockup.exporting") : t("mockup.export.button")}
        </button>
      </footer>
    </aside>
  );
}
