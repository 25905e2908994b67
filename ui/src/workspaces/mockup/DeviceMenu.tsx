// The device menu of a raster category: a search box and one row per device with its thumbnail,
// screen size, variant count and whether its frame is already on disk.
import { Check, ChevronDown, Download, Loader2 } from "lucide-react";
import clsx from "clsx";
import { useEffect, useRef, useState } from "react";
import { assetUrl, mockupEnsureDeviceAssets } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import {
  effectiveVariantForSelection,
  isDeviceRotatable,
  variantKey,
  type DeviceEntry,
  type DeviceSelection,
  type VariantEntry,
} from "../../mockup/layout";
import type { MockupState } from "./state";
import { useShortcut } from "../shared/hooks";

export interface ListedDevice {
  device: DeviceEntry;
  variant: VariantEntry;
  rotated: boolean;
}

// Devices of a category with at least one variant, by sortOrder then catalog order, each with its
// variant of the image's orientation, else its first (turned when it can be), filtered by the query.
export function listCategoryRasterDevices(
  devices: readonly DeviceEntry[],
  category: string,
  landscape: boolean,
  query: string,
): ListedDevice[] {
  const wanted = landscape ? "landscape" : "portrait";
  const q = query.trim().toLowerCase();
  return devices
    .map((d, index) => ({ d, index }))
    .filter(({ d }) => d.category === category && d.variants.length > 0)
    .sort((a, b) => a.d.sortOrder - b.d.sortOrder || a.index - b.index)
    .map(({ d }) => {
      const same = d.variants.find((v) => v.orientation === wanted);
      const rotated = !same && isDeviceRotatable(d);
      return { device: d, variant: same ?? d.variants[0], rotated };
    })
    .filter(
      ({ device }) =>
        !q ||
        [device.displayName, device.brand, ...device.variants.map((v) => v.displayName)].some((text) => text.toLowerCase().includes(q)),
    );
}

// Thumbnail URLs by variant key, kept for the session; failures are forgotten so a later need retries.
const thumbs = new Map<string, string>();
const pending = new Set<string>();

function useThumbnails(rows: readonly ListedDevice[], open: boolean, selected: DeviceSelection | null) {
  const [, setVersion] = useState(0);
  const keys = [
    ...(selected?.kind === "raster" ? [[selected.deviceId, selected.variantId]] : []),
    ...(open ? rows.slice(0, 24).map((r) => [r.device.id, r.variant.id]) : []),
  ];
  const signature = keys.map(([d, v]) => variantKey(d, v)).join("|");
  useEffect(() => {
    for (const [deviceId, variantId] of keys) {
      const key = variantKey(deviceId, variantId);
      if (thumbs.has(key) || pending.has(key)) continue;
      pending.add(key);
      void mockupEnsureDeviceAssets(deviceId, variantId, true)
        .then(
          (paths) => {
            if (paths.thumbPath) thumbs.set(key, assetUrl(paths.thumbPath));
          },
          () => undefined,
        )
        .finally(() => {
          pending.delete(key);
          setVersion((n) => n + 1);
        });
    }
  }, [signature]); // eslint-disable-line react-hooks/exhaustive-deps
}

export function DeviceMenu({ state, t, busy, category }: { state: MockupState; t: TranslateFn; busy: boolean; category: string }) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const root = useRef<HTMLDivElement>(null);
  const { device, devices, item } = state;
  const landscape = !!item && item.height > 0 && item.width / item.height > 1.05;
  const rows = listCategoryRasterDevices(devices, category, landscape, query);
  useThumbnails(rows, open, device);
  const current = device?.kind === "raster" ? devices.find((d) => d.id === device.deviceId) : undefined;
  const cached = new Set(state.catalog?.cachedVariantKeys ?? []);

  // Escape or a press outside closes the list.
  useShortcut(open, (event) => {
    if (event.key === "Escape") setOpen(false);
  });
  useEffect(() => {
    if (!open) return;
    const close = (event: Event) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    window.addEventListener("pointerdown", close);
    return () => window.removeEventListener("pointerdown", close);
  }, [open]);

  const choose = (row: ListedDevice) => {
    state.chooseDevice({ kind: "raster", deviceId: row.device.id, variantId: row.variant.id, rotated: row.rotated });
    setOpen(false);
  };
  const currentKey = device?.kind === "raster" ? variantKey(device.deviceId, device.variantId) : "";
  return (
    <div className="mockup-device-menu" ref={root}>
      <button
        type="button"
        className="button is-small mockup-device-trigger"
        data-action="device-menu"
        disabled={busy}
        aria-haspopup="listbox"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        {thumbs.get(currentKey) && <img src={thumbs.get(currentKey)} alt="" className="mockup-device-thumb" />}
        <span>{current?.displayName ?? t("mockup.device.label")}</span>
        <ChevronDown size={14} />
      </button>
      {open && (
        <div className="mockup-device-popover">
          <input
            type="search"
            className="text-input"
            autoFocus
            value={query}
            placeholder={t("mockup.device.search")}
            aria-label={t("mockup.device.search")}
            onChange={(event) => setQuery(event.target.value)}
          />
          <ul role="listbox" aria-label={t("mockup.device.label")}>
            {rows.map((row) => {
              const key = variantKey(row.device.id, row.variant.id);
              const screen = effectiveVariantForSelection(row.variant, row.rotated).screen;
              const selected = device?.kind === "raster" && device.deviceId === row.device.id;
              const loading = state.loadingKey === key;
              return (
                <li
                  key={row.device.id}
                  role="option"
                  aria-selected={selected}
                  data-device={row.device.id}
                  className={clsx("mockup-device-row", selected && "is-active")}
                  onClick={() => choose(row)}
                >
                  {thumbs.get(key) ? (
                    <img src={thumbs.get(key)} alt="" className="mockup-device-thumb" />
                  ) : (
                    <span className="mockup-device-thumb" />
                  )}
                  <span className="mockup-device-name" title={row.device.displayName}>
                    {row.device.displayName}
                  </span>
                  <span className="field-hint">
                    {screen.width}×{screen.height}
                  </span>
                  {row.device.variants.length > 1 && <span className="field-hint">{row.device.variants.length}</span>}
                  <span
                    className="mockup-device-mark"
                    data-mark={loading ? "loading" : selected ? "selected" : cached.has(key) ? "cached" : "remote"}
                    title={cached.has(key) ? t("mockup.device.cached") : t("mockup.device.onDemand")}
                  >
                    {loading ? (
                      <Loader2 size={14} className="spin" />
                    ) : selected ? (
                      <Check size={14} />
                    ) : cached.has(key) ? (
                      <span className="mockup-dot" />
                    ) : (
                      <Download size={14} />
                    )}
                  </span>
                </li>
              );
            })}
          </ul>
        </div>
      )}
    </div>
  );
}
