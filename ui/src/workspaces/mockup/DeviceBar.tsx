// The device bar: category tabs, the device list, finishes, orientation and the catalog check.
import { RefreshCw } from "lucide-react";
import clsx from "clsx";
import { useState } from "react";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { BROWSER_SHELL_OPTIONS, categoryOfSelection, isDeviceRotatable, type DeviceCategory } from "../../mockup/layout";
import { syncCatalogNow } from "../../mockup/sync";
import { DeviceMenu } from "./DeviceMenu";
import { findVariant, swatchVariants, type MockupState } from "./state";

const CATEGORIES: readonly DeviceCategory[] = ["phone", "tablet", "laptop", "browser", "none"];

export function DeviceBar({ state, t, busy }: { state: MockupState; t: TranslateFn; busy: boolean }) {
  const { device, devices } = state;
  const category = device ? categoryOfSelection(device, devices) : "phone";
  const current = device?.kind === "raster" ? devices.find((d) => d.id === device.deviceId) : undefined;
  const [syncing, setSyncing] = useState(false);
  const sync = async () => {
    setSyncing(true);
    const next = await syncCatalogNow(t);
    if (next) state.setCatalog(next);
    state.forgetAssetErrors();
    setSyncing(false);
  };
  const flip = () => {
    if (!device || device.kind !== "raster" || !current) return;
    const now = findVariant(devices, device);
    const target = now?.orientation === "portrait" ? "landscape" : "portrait";
    const name = current.variants.find((v) => v.id === device.variantId)?.displayName.toLowerCase();
    const paired =
      current.variants.find((v) => v.orientation === target && v.displayName.toLowerCase() === name) ??
      current.variants.find((v) => v.orientation === target);
    if (paired) state.chooseDevice({ ...device, variantId: paired.id, rotated: false });
    else if (isDeviceRotatable(current)) state.chooseDevice({ ...device, rotated: !device.rotated });
  };
  const version = state.catalog?.manifest.manifestVersion ?? "-";
  return (
    <div className="mockup-device-bar">
      <div className="mockup-chip-grid" role="tablist">
        {CATEGORIES.map((c) => (
          <button
            key={c}
            type="button"
            role="tab"
            aria-selected={c === category}
            data-category={c}
            disabled={busy}
            className={clsx("button is-small", c === category && "is-active")}
            onClick={() => state.chooseCategory(c)}
          >
            {t(`mockup.category.${c}`)}
          </button>
        ))}
      </div>
      {category === "browser" && (
        <select
          className="text-input mockup-device-select"
          aria-label={t("mockup.device.label")}
          disabled={busy}
          value={device?.kind === "procedural" ? device.shell : ""}
          onChange={(event) => {
            const shell = event.target.value as (typeof BROWSER_SHELL_OPTIONS)[number];
            state.chooseDevice({
              kind: "procedural",
              shell,
              addressBarText: device?.kind === "procedural" ? device.addressBarText : "",
              cornerRadius: 12,
              showBorder: true,
            });
          }}
        >
          {BROWSER_SHELL_OPTIONS.map((shell) => (
            <option key={shell} value={shell}>
              {t(`mockup.shell.${shell}`)}
            </option>
          ))}
        </select>
      )}
      {category !== "none" && category !== "browser" && <DeviceMenu state={state} t={t} busy={busy} category={category} />}
      {current && device?.kind === "raster" && (
        <div className="mockup-colours">
          {swatchVariants(current, device, devices).map((v) => (
            <button
              key={v.id}
              type="button"
              title={v.displayName}
              aria-label={v.displayName}
              disabled={busy}
              className={clsx("mockup-colour", v.id === device.variantId && "is-active")}
              style={{ background: v.hexColor || "#71717A" }}
              onClick={() => state.chooseDevice({ ...device, variantId: v.id })}
            />
          ))}
          <button type="button" className="button is-small" disabled={busy} onClick={flip}>
            {findVariant(devices, device)?.orientation === "portrait" ? t("mockup.flip.landscape") : t("mockup.flip.portrait")}
          </button>
        </div>
      )}
      <button
        type="button"
        className="button is-small"
        data-action="sync-catalog"
        disabled={syncing || busy}
        title={t("mockup.catalog.syncTip", { version })}
        aria-label={t("mockup.catalog.syncTip", { version })}
        onClick={() => void sync()}
      >
        <RefreshCw size={14} className={clsx(syncing && "spin")} />
      </button>
    </div>
  );
}
