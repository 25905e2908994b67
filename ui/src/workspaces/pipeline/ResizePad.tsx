// The resize step's anchor grid and its padding (transparent, or the step's pad colour), with the
// crop workspace's anchors and texts.
import type { TranslateFn } from "../../i18n/I18nProvider";
import { ANCHORS } from "../crop/state";
import { Switch, TextInput } from "../shared/controls";
import { Row } from "./fields";

export function AnchorGrid({
  value,
  pad,
  t,
  onChange,
  disabled,
}: {
  value: string;
  pad: boolean;
  t: TranslateFn;
  onChange: (anchor: string) => void;
  disabled: boolean;
}) {
  const label = t(pad ? "crop.panel.anchorAlign" : "crop.panel.anchor");
  const known = (ANCHORS as readonly string[]).includes(value) ? value : "center";
  return (
    <Row label={label} value={t(`crop.anchor.${known}`)}>
      <div className="anchor-grid" role="group" aria-label={label} data-testid="resize-anchor">
        {ANCHORS.map((anchor) => (
          <button
            key={anchor}
            type="button"
            className="anchor-cell"
            data-anchor={anchor}
            aria-label={t(`crop.anchor.${anchor}`)}
            aria-pressed={known === anchor}
            disabled={disabled}
            onClick={() => onChange(anchor)}
          />
        ))}
      </div>
    </Row>
  );
}

export function PadFields({
  transparent,
  background,
  t,
  onTransparent,
  onBackground,
  disabled,
}: {
  transparent: boolean;
  background: string;
  t: TranslateFn;
  onTransparent: (on: boolean) => void;
  onBackground: (colour: string) => void;
  disabled: boolean;
}) {
  return (
    <div data-testid="resize-pad">
      <Row label={t("crop.panel.transparentPad")}>
        <Switch checked={transparent} disabled={disabled} label={t("crop.panel.transparentPad")} onChange={onTransparent} />
      </Row>
      {!transparent && (
        <Row label={t("crop.panel.padBackground")}>
          <TextInput value={background} disabled={disabled} label={t("crop.panel.padBackground")} onChange={onBackground} />
        </Row>
      )}
    </div>
  );
}
