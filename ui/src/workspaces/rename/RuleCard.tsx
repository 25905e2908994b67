// One rule of the pipeline as a card: its number, label, switches and the editor of its fields.
import clsx from "clsx";
import { ArrowDown, ArrowUp, ChevronDown, ChevronRight, Trash2 } from "lucide-react";
import { SegmentedControl } from "../../components/SegmentedControl";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { FieldRow, Switch, TextInput } from "../shared/controls";
import { BOUNDS, SEPARATOR_MAX, TEMPLATE_TOKENS, clampTyped, type RenameRule } from "./rules";

type Update = (patch: Partial<RenameRule>) => void;

function NumberField({
  label,
  value,
  bounds,
  onChange,
}: {
  label: string;
  value: number;
  bounds: readonly [number, number];
  onChange: (n: number) => void;
}) {
  return (
    <FieldRow label={label}>
      <input
        type="number"
        className="text-input"
        value={value}
        min={bounds[0]}
        max={bounds[1]}
        aria-label={label}
        onChange={(e) => {
          const n = clampTyped(e.target.value, bounds);
          if (n !== null) onChange(n);
        }}
      />
    </FieldRow>
  );
}

function Toggle({ label, checked, onChange }: { label: string; checked: boolean; onChange: (on: boolean) => void }) {
  return (
    <label className="rename-switch-row">
      {label}
      <Switch checked={checked} onChange={onChange} label={label} />
    </label>
  );
}

function Choice<T extends string>({
  value,
  options,
  onChange,
  t,
  label,
}: {
  value: T;
  options: readonly [T, string][];
  onChange: (v: T) => void;
  t: TranslateFn;
  label: string;
}) {
  return (
    <FieldRow label={label}>
      <SegmentedControl
        size="small"
        value={value}
        onChange={onChange}
        ariaLabel={label}
        options={options.map(([v, key]) => ({ value: v, label: t(key) }))}
      />
    </FieldRow>
  );
}

function Text({
  label,
  value,
  onChange,
  placeholder,
}: {
  label: string;
  value: string;
  onChange: (v: string) => void;
  placeholder?: string;
}) {
  return (
    <FieldRow label={label}>
      <TextInput value={value} onChange={onChange} label={label} placeholder={placeholder} />
    </FieldRow>
  );
}

function Fields({ rule, update, t, error }: { rule: RenameRule; update: Update; t: TranslateFn; error?: string }) {
  const f = (key: string) => t(`rename.field.${key}`);
  switch (rule.type) {
    case "replace":
      return (
        <>
          <Text label={f("find")} value={rule.find} onChange={(find) => update({ find })} />
          <Text label={f("replace")} value={rule.replace} onChange={(replace) => update({ replace })} />
          <Toggle label={f("useRegex")} checked={rule.useRegex} onChange={(useRegex) => update({ useRegex })} />
          <Toggle label={f("caseSensitive")} checked={rule.caseSensitive} onChange={(caseSensitive) => update({ caseSensitive })} />
          <Toggle label={f("replaceAll")} checked={rule.replaceAll} onChange={(replaceAll) => update({ replaceAll })} />
          {error && (
            <p className="field-hint is-error" data-testid="rule-error">
              {error}
            </p>
          )}
        </>
      );
    case "add":
      return (
        <>
          <Text label={f("text")} value={rule.text} onChange={(text) => update({ text })} />
          <Choice
            label={f("position")}
            t={t}
            value={rule.position}
            onChange={(position) => update({ position })}
            options={[
              ["prefix", "rename.opt.prefix"],
              ["suffix", "rename.opt.suffix"],
              ["index", "rename.opt.index"],
            ]}
          />
          {rule.position === "index" && (
            <>
              <NumberField label={f("index")} value={rule.index} bounds={BOUNDS.index} onChange={(index) => update({ index })} />
              <Toggle label={f("fromEnd")} checked={rule.fromEnd} onChange={(fromEnd) => update({ fromEnd })} />
            </>
          )}
        </>
      );
    case "remove":
      return (
        <>
          <Choice
            label={f("mode")}
            t={t}
            value={rule.mode}
            onChange={(mode) => update({ mode })}
            options={[
              ["whitespace", "rename.opt.whitespace"],
              ["chars", "rename.opt.chars"],
              ["range", "rename.opt.range"],
            ]}
          />
          {rule.mode === "whitespace" && (
            <Toggle label={f("stripSymbols")} checked={rule.stripSymbols} onChange={(stripSymbols) => update({ stripSymbols })} />
          )}
          {rule.mode === "chars" && (
            <>
              <Text label={f("text")} value={rule.text} onChange={(text) => update({ text })} />
              <Toggle label={f("caseSensitive")} checked={rule.caseSensitive} onChange={(caseSensitive) => update({ caseSensitive })} />
            </>
          )}
          {rule.mode === "range" && (
            <>
              <Choice
                label={f("rangeFrom")}
                t={t}
                value={rule.rangeFrom}
                onChange={(rangeFrom) => update({ rangeFrom })}
                options={[
                  ["start", "rename.opt.start"],
                  ["end", "rename.opt.end"],
                ]}
              />
              <NumberField
                label={f("rangeStart")}
                value={rule.rangeStart}
                bounds={BOUNDS.rangeStart}
                onChange={(rangeStart) => update({ rangeStart })}
              />
              <NumberField
                label={f("rangeCount")}
                value={rule.rangeCount}
                bounds={BOUNDS.rangeCount}
                onChange={(rangeCount) => update({ rangeCount })}
              />
            </>
          )}
        </>
      );
    case "numbering":
      return (
        <>
          <Choice
            label={f("position")}
            t={t}
            value={rule.position}
            onChange={(position) => update({ position })}
            options={[
              ["suffix", "rename.opt.suffix"],
              ["prefix", "rename.opt.prefix"],
              ["replace", "rename.opt.replaceName"],
            ]}
          />
          <NumberField label={f("start")} value={rule.start} bounds={BOUNDS.start} onChange={(start) => update({ start })} />
          <NumberField label={f("step")} value={rule.step} bounds={BOUNDS.step} onChange={(step) => update({ step })} />
          <NumberField label={f("padding")} value={rule.padding} bounds={BOUNDS.padding} onChange={(padding) => update({ padding })} />
          <FieldRow label={f("separator")}>
            <input
              type="text"
              className="text-input"
              value={rule.separator}
              maxLength={SEPARATOR_MAX}
              aria-label={f("separator")}
              disabled={rule.position === "replace"}
              onChange={(e) => update({ separator: e.target.value.slice(0, SEPARATOR_MAX) })}
            />
          </FieldRow>
          <Toggle label={f("resetPerFolder")} checked={rule.resetPerFolder} onChange={(resetPerFolder) => update({ resetPerFolder })} />
        </>
      );
    case "case":
      return (
        <div className="rename-chip-row">
          {(["lower", "upper", "title", "snake", "kebab", "camel"] as const).map((mode) => (
            <button key={mode} type="button" className={clsx("chip", rule.mode === mode && "is-active")} onClick={() => update({ mode })}>
              {t(`rename.opt.${mode}`)}
            </button>
          ))}
        </div>
      );
    case "template":
      return (
        <>
          <Text label={f("pattern")} value={rule.pattern} onChange={(pattern) => update({ pattern })} />
          <div className="rename-chip-row">
            {TEMPLATE_TOKENS.map((token) => (
              <button key={token} type="button" className="chip" onClick={() => update({ pattern: rule.pattern + token })}>
                {token}
              </button>
            ))}
          </div>
          <Choice
            label={f("dateFormat")}
            t={t}
            value={rule.dateFormat}
            onChange={(dateFormat) => update({ dateFormat })}
            options={[
              ["YYYYMMDD", "YYYYMMDD"],
              ["YYYY-MM-DD", "YYYY-MM-DD"],
              ["YYYY_MM_DD", "YYYY_MM_DD"],
            ]}
          />
          <NumberField
            label={f("padding")}
            value={rule.indexPadding}
            bounds={BOUNDS.indexPadding}
            onChange={(indexPadding) => update({ indexPadding })}
          />
          {rule.pattern.includes("{index}") && (
            <Toggle label={f("resetPerFolder")} checked={rule.resetPerFolder} onChange={(resetPerFolder) => update({ resetPerFolder })} />
          )}
        </>
      );
    case "extension":
      return (
        <>
          <Choice
            label={f("mode")}
            t={t}
            value={rule.mode}
            onChange={(mode) => update({ mode })}
            options={[
              ["lower", "rename.opt.lower"],
              ["upper", "rename.opt.upper"],
              ["normalize-jpg", "rename.opt.normalizeJpg"],
              ["replace", "rename.opt.replaceExt"],
            ]}
          />
          {rule.mode === "replace" && (
            <>
              <Text
                label={f("customExt")}
                value={rule.customExt}
                placeholder="jpg"
                onChange={(value) => update({ customExt: value.replace(/[^\p{L}\p{N}]/gu, "") })}
              />
              <p className="field-hint">{t("rename.ext.replaceHint")}</p>
            </>
          )}
        </>
      );
  }
}

export function RuleCard({
  rule,
  index,
  count,
  t,
  error,
  update,
  move,
  remove,
}: {
  rule: RenameRule;
  index: number;
  count: number;
  t: TranslateFn;
  error?: string;
  update: Update;
  move: (by: -1 | 1) => void;
  remove: () => void;
}) {
  return (
    <div className={clsx("rename-rule", !rule.enabled && "is-disabled")} data-rule-type={rule.type} data-testid="rule-card">
      <div className="rename-rule-head">
        <button
          type="button"
          className="icon-button"
          aria-label={t("rename.rule.collapse")}
          onClick={() => update({ collapsed: !rule.collapsed })}
        >
          {rule.collapsed ? <ChevronRight size={14} /> : <ChevronDown size={14} />}
        </button>
        <span className="rename-rule-number">{index + 1}</span>
        <strong>{t(`rename.rule.${rule.type}`)}</strong>
        <span className="rename-rule-tools">
          <button
            type="button"
            className="icon-button"
            aria-label={t("rename.rule.moveUp")}
            disabled={index === 0}
            onClick={() => move(-1)}
          >
            <ArrowUp size={13} />
          </button>
          <button
            type="button"
            className="icon-button"
            aria-label={t("rename.rule.moveDown")}
            disabled={index === count - 1}
            onClick={() => move(1)}
          >
            <ArrowDown size={13} />
          </button>
          <Switch checked={rule.enabled} onChange={(enabled) => update({ enabled })} label={t("rename.rule.enabled")} />
          <button type="button" className="icon-button" aria-label={t("rename.rule.delete")} onClick={remove}>
            <Trash2 size={13} />
          </button>
        </span>
      </div>
      {!rule.collapsed ? (
        <div className="rename-rule-body">
          <Fields rule={rule} update={update} t={t} error={error} />
        </div>
      ) : (
        // A folded card still says why the run is blocked.
        error && (
          <p className="field-hint is-error rename-rule-body" data-testid="rule-error">
            {error}
          </p>
        )
      )}
    </div>
  );
}
