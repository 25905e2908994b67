// The font picker: a button in the chosen face, and a popup with a search field and the families
// in three sections (the user's, the common ones present, all), or the matches of a query.
import { ChevronDown, X } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import type { SystemFont } from "../../commands/types";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { fontStack } from "./state";

export const COMMON_FAMILIES = [
  "PingFang SC",
  "Microsoft YaHei",
  "Microsoft YaHei UI",
  "Hiragino Sans GB",
  "Songti SC",
  "SimSun",
  "Kaiti SC",
  "KaiTi",
  "STHeiti",
  "SimHei",
  "Segoe UI",
  "Helvetica Neue",
  "Arial",
  "Avenir Next",
  "Georgia",
  "Times New Roman",
  "Menlo",
  "Consolas",
  "Courier New",
  "Impact",
  "Snell Roundhand",
];

export interface FontSection {
  title: string | null; // message key; null for the matches of a query
  fonts: SystemFont[];
}

// What the popup lists for a query: whether the default entry shows, and the sections.
export function fontSections(
  fonts: readonly SystemFont[],
  query: string,
  defaultLabel: string,
): { showDefault: boolean; sections: FontSection[] } {
  const q = query.trim().toLowerCase();
  const showDefault = q === "" || defaultLabel.toLowerCase().includes(q);
  if (q !== "") {
    const matches = fonts.filter((f) => f.displayName.toLowerCase().includes(q) || f.family.toLowerCase().includes(q));
    return { showDefault, sections: matches.length > 0 ? [{ title: null, fonts: matches }] : [] };
  }
  const byFamily = new Map(fonts.map((f) => [f.family, f]));
  const sections: FontSection[] = [
    { title: "watermark.panel.fontUser", fonts: fonts.filter((f) => f.isUserFont) },
    { title: "watermark.panel.fontCommon", fonts: COMMON_FAMILIES.flatMap((family) => byFamily.get(family) ?? []) },
    { title: "watermark.panel.fontSystem", fonts: [...fonts] },
  ];
  return { showDefault, sections: sections.filter((s) => s.fonts.length > 0) };
}

export function FontPicker({
  fonts,
  value,
  onChange,
  disabled,
  t,
}: {
  fonts: readonly SystemFont[];
  value: string | null;
  onChange: (family: string | null) => void;
  disabled?: boolean;
  t: TranslateFn;
}) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState("");
  const root = useRef<HTMLDivElement>(null);
  const defaultLabel = t("watermark.panel.fontDefault");
  const chosen = fonts.find((f) => f.family === value);
  const { showDefault, sections } = useMemo(() => fontSections(fonts, query, defaultLabel), [fonts, query, defaultLabel]);

  useEffect(() => {
    if (!open) return;
    const close = (event: MouseEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", close);
    return () => document.removeEventListener("mousedown", close);
  }, [open]);

  const pick = (family: string | null) => {
    onChange(family);
    setOpen(false);
    setQuery("");
  };
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Escape") setOpen(false);
    if (event.key !== "Enter") return;
    event.preventDefault();
    const first = sections[0]?.fonts[0];
    if (first) pick(first.family);
    else if (showDefault) pick(null);
  };
  const row = (font: SystemFont, key: string) => (
    <button
      key={key}
      type="button"
      role="option"
      aria-selected={font.family === value}
      className="font-option"
      data-family={font.family}
      onClick={() => pick(font.family)}
    >
      <span style={{ fontFamily: fontStack(font.family) }}>{font.displayName}</span>
      {font.displayName.toLowerCase() !== font.family.toLowerCase() && <small>{font.family}</small>}
    </button>
  );

  return (
    <div ref={root} className="font-picker">
      <button
        type="button"
        className="select-trigger font-picker-button"
        disabled={disabled}
        data-action="font-picker"
        aria-expanded={open}
        onClick={() => setOpen((v) => !v)}
        style={{ fontFamily: fontStack(chosen?.family ?? value) }}
      >
        <span>{chosen?.displayName ?? value ?? defaultLabel}</span>
        <ChevronDown size={14} />
      </button>
      {open && (
        <div className="font-popup" role="listbox" data-testid="font-popup">
          <div className="font-search">
            <input
              autoFocus
              type="text"
              className="text-input"
              value={query}
              placeholder={t("watermark.panel.fontSearch")}
              aria-label={t("watermark.panel.fontSearch")}
              onChange={(event) => setQuery(event.target.value)}
              onKeyDown={onKey}
            />
            {query && (
              <button type="button" className="icon-button" aria-label={t("common.close")} onClick={() => setQuery("")}>
                <X size={12} />
              </button>
            )}
          </div>
          <div className="font-list">
            {showDefault && (
              <button type="button" role="option" aria-selected={value === null} className="font-option" onClick={() => pick(null)}>
                <span>{defaultLabel}</span>
              </button>
            )}
            {sections.map((section) => (
              <div key={section.title ?? "matches"} className="font-section">
                {section.title && <div className="font-section-title">{t(section.title)}</div>}
                {section.fonts.map((font) => row(font, `${section.title}-${font.family}`))}
              </div>
            ))}
            {!showDefault && sections.length === 0 && <div className="font-empty">{t("watermark.panel.fontEmpty")}</div>}
          </div>
        </div>
      )}
    </div>
  );
}
