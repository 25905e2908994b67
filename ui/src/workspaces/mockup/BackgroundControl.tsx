// A background picker: gradient presets by group (three tiles until expanded), a custom gradient,
// solid swatches, an image, and transparency where the caller allows it. Used for the canvas and
// for a window's own screen wallpaper.
import clsx from "clsx";
import { useState } from "react";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { SegmentedControl } from "../../components/SegmentedControl";
import { ART_BACKGROUND_GROUPS, ART_BACKGROUND_PRESETS } from "../../mockup/artPresets";
import { SOLID_BG_PRESETS, backgroundFromPreset, type BackgroundConfig, type BackgroundMode } from "../../mockup/layout";
import { ColorField } from "../shared/ColorField";
import { FieldRow, Slider } from "../shared/controls";

const COLLAPSED = 3;

export function BackgroundControl({
  id,
  value: bg,
  onChange,
  t,
  busy,
  allowTransparent,
  onChooseImage,
  onRemoveImage,
}: {
  id: string;
  value: BackgroundConfig;
  onChange: (next: BackgroundConfig) => void;
  t: TranslateFn;
  busy: boolean;
  allowTransparent?: boolean;
  onChooseImage?: () => void;
  onRemoveImage?: () => void;
}) {
  const [expanded, setExpanded] = useState<Record<string, boolean>>({});
  const modes: { value: BackgroundMode; label: string }[] = [
    { value: "gradient", label: t("mockup.bg.gradient") },
    { value: "solid", label: t("mockup.bg.solid") },
    ...(onChooseImage || bg.mode === "image" ? [{ value: "image" as const, label: t("mockup.bg.image") }] : []),
    ...(allowTransparent ? [{ value: "transparent" as const, label: t("mockup.bg.transparent") }] : []),
  ];
  return (
    <div className="mockup-background-control" data-background={id}>
      <SegmentedControl
        size="small"
        value={bg.mode}
        disabled={busy}
        ariaLabel={t("mockup.group.background")}
        onChange={(mode) => onChange({ ...bg, mode })}
        options={modes}
      />
      {bg.mode === "gradient" &&
        ART_BACKGROUND_GROUPS.map((group) => {
          const presets = ART_BACKGROUND_PRESETS.filter((p) => p.group === group);
          const open = expanded[group] || presets.findIndex((p) => p.id === bg.presetId) >= COLLAPSED;
          const shown = open ? presets : presets.slice(0, COLLAPSED);
          return (
            <div key={group} className="mockup-preset-grid" data-group={group}>
              {shown.map((p) => {
                const name = t("mockup.bg.presetName", { group: t(`mockup.bg.group.${group}`), number: presets.indexOf(p) + 1 });
                return (
                  <button
                    key={p.id}
                    type="button"
                    title={name}
                    aria-label={name}
                    data-preset={p.id}
                    disabled={busy}
                    className={clsx("mockup-swatch", bg.presetId === p.id && "is-active")}
                    style={{
                      background: `linear-gradient(${p.angleDeg}deg, ${p.linearStops.map((st) => `${st.color} ${st.pos * 100}%`).join(", ")})`,
                    }}
                    onClick={() => onChange(backgroundFromPreset(bg, p.id))}
                  />
                );
              })}
              {presets.length > COLLAPSED && (
                <button
                  type="button"
                  className="mockup-swatch mockup-more"
                  disabled={busy}
                  data-action={open ? "less" : "more"}
                  onClick={() => setExpanded({ ...expanded, [group]: !open })}
                >
                  {open ? t("mockup.bg.less") : t("mockup.bg.showMore")}
                </button>
              )}
            </div>
          );
        })}
      {bg.mode === "gradient" && bg.presetId === null && (
        <>
          <FieldRow label={t("mockup.bg.from")}>
            <ColorField
              id={`${id}-gradient-from`}
              value={bg.gradientFrom}
              disabled={busy}
              pickLabel={t("mockup.bg.from")}
              onChange={(gradientFrom) => onChange({ ...bg, presetId: null, gradientFrom })}
            />
          </FieldRow>
          <FieldRow label={t("mockup.bg.to")}>
            <ColorField
              id={`${id}-gradient-to`}
              value={bg.gradientTo}
              disabled={busy}
              pickLabel={t("mockup.bg.to")}
              onChange={(gradientTo) => onChange({ ...bg, presetId: null, gradientTo })}
            />
          </FieldRow>
          <FieldRow label={t("mockup.bg.angle")} value={`${bg.gradientAngleDeg}°`}>
            <Slider
              min={0}
              max={360}
              step={5}
              value={bg.gradientAngleDeg}
              disabled={busy}
              label={t("mockup.bg.angle")}
              onChange={(gradientAngleDeg) => onChange({ ...bg, presetId: null, gradientAngleDeg })}
            />
          </FieldRow>
        </>
      )}
      {bg.mode === "gradient" && bg.presetId !== null && (
        <button
          type="button"
          className="button is-small"
          disabled={busy}
          data-action="custom-gradient"
          onClick={() => onChange({ ...bg, presetId: null })}
        >
          {t("mockup.wallpaper.custom")}
        </button>
      )}
      {bg.mode === "solid" && (
        <>
          <ColorField
            id={`${id}-solid`}
            value={bg.solidColor}
            disabled={busy}
            pickLabel={t("mockup.bg.solid")}
            onChange={(solidColor) => onChange({ ...bg, solidColor })}
          />
          <div className="mockup-swatch-grid">
            {SOLID_BG_PRESETS.map((colour) => (
              <button
                key={colour}
                type="button"
                title={colour}
                aria-label={t("mockup.bg.solidName", { colour })}
                data-solid={colour}
                disabled={busy}
                className={clsx("mockup-swatch", bg.solidColor === colour && "is-active")}
                style={{ background: colour }}
                onClick={() => onChange({ ...bg, solidColor: colour })}
              />
            ))}
          </div>
        </>
      )}
      {bg.mode === "image" && (
        <>
          <div className="button-row">
            <button
              type="button"
              className="button is-small"
              data-action="choose-image"
              disabled={busy || !onChooseImage}
              onClick={onChooseImage}
            >
              {bg.imagePath ? t("mockup.bg.change") : t("mockup.bg.choose")}
            </button>
            {bg.imagePath && (
              <button
                type="button"
                className="button is-small"
                disabled={busy}
                onClick={() => {
                  onChange({ ...bg, imagePath: null, imageBlur: 0 });
                  onRemoveImage?.();
                }}
              >
                {t("mockup.bg.remove")}
              </button>
            )}
          </div>
          {bg.imagePath && (
            <FieldRow label={t("mockup.bg.blur")} value={`${bg.imageBlur} px`}>
              <Slider
                min={0}
                max={24}
                value={bg.imageBlur}
                disabled={busy}
                label={t("mockup.bg.blur")}
                onChange={(v) => onChange({ ...bg, imageBlur: v })}
              />
            </FieldRow>
          )}
        </>
      )}
    </div>
  );
}
