// The sidebar rail: Home, the pinned tools (drag or arrow keys to reorder), the update badge,
// tutorials, feedback, settings and the collapse toggle.
import { Reorder, useDragControls, useReducedMotion } from "motion/react";
import { BookOpen, GripVertical, House, MessageSquare, PanelLeftClose, PanelLeftOpen, Settings } from "lucide-react";
import clsx from "clsx";
import type { KeyboardEvent, ReactNode } from "react";
import { useI18n } from "../i18n/I18nProvider";
import { Tip } from "../components/Tip";
import { UpdateBadge } from "../updates/UpdateBadge";
import { movePinnedTool } from "./pins";
import { toolById, type ToolId } from "./tools";
import { openDocs, openFeedback } from "./links";
import { startWindowDrag } from "./windowDrag";
import { usePlatform } from "./usePlatform";

export type View = "home" | ToolId;

interface RailProps {
  view: View;
  pins: readonly ToolId[];
  onPinsChange: (pins: ToolId[]) => void;
  collapsed: boolean;
  onCollapsedChange: (collapsed: boolean) => void;
  onSelect: (view: View) => void;
  onOpenSettings: () => void;
}

function RailButton({
  icon,
  label,
  active,
  collapsed,
  onClick,
  id,
}: {
  icon: ReactNode;
  label: string;
  active?: boolean;
  collapsed: boolean;
  onClick: () => void;
  id?: string;
}) {
  return (
    <Tip label={label} side="right" disabled={!collapsed}>
      <button
        type="button"
        id={id}
        className={clsx("rail-item", active && "is-active")}
        onClick={onClick}
        aria-label={collapsed ? label : undefined}
        aria-current={active ? "page" : undefined}
      >
        <span className="rail-icon">{icon}</span>
        <span className="rail-label" title={collapsed ? undefined : label}>
          {label}
        </span>
      </button>
    </Tip>
  );
}

function PinnedRow({
  id,
  active,
  collapsed,
  pins,
  onPinsChange,
  onSelect,
}: {
  id: ToolId;
  active: boolean;
  collapsed: boolean;
  pins: readonly ToolId[];
  onPinsChange: (p: ToolId[]) => void;
  onSelect: (v: View) => void;
}) {
  const { t } = useI18n();
  const controls = useDragControls();
  const reduced = useReducedMotion();
  const tool = toolById(id)!;
  const label = t(tool.labelKey);
  const Icon = tool.icon;
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "ArrowUp" && event.key !== "ArrowDown") return;
    event.preventDefault();
    onPinsChange(movePinnedTool(pins, id, event.key === "ArrowUp" ? -1 : 1));
  };
  return (
    <Reorder.Item
      value={id}
      dragListener={false}
      dragControls={controls}
      className="rail-pin"
      data-tool={id}
      transition={reduced ? { duration: 0 } : { type: "spring", stiffness: 520, damping: 38 }}
    >
      <Tip label={label} side="right" disabled={!collapsed}>
        <button
          type="button"
          className={clsx("rail-item", active && "is-active")}
          onClick={() => onSelect(id)}
          aria-label={collapsed ? label : undefined}
          aria-current={active ? "page" : undefined}
        >
          <span className="rail-icon tool-icon">
            <Icon size={18} />
          </span>
          <span className="rail-label" title={collapsed ? undefined : label}>
            {label}
          </span>
        </button>
      </Tip>
      <button
        type="button"
        className="rail-handle"
        aria-label={t("rail.reorder", { name: label })}
        onPointerDown={(event) => controls.start(event)}
        onKeyDown={onKeyDown}
      >
        <GripVertical size={14} />
      </button>
    </Reorder.Item>
  );
}

export function Rail({ view, pins, onPinsChange, collapsed, onCollapsedChange, onSelect, onOpenSettings }: RailProps) {
  const { t, locale } = useI18n();
  const platform = usePlatform();
  return (
    <nav id="tool-rail" aria-label={t("rail.aria")} className={clsx("rail", collapsed && "is-collapsed")}>
      <div className={clsx("rail-drag", `rail-drag-${platform}`)} onPointerDown={startWindowDrag} />
      <RailButton
        id="rail-home"
        icon={<House size={18} />}
        label={t("rail.home")}
        active={view === "home"}
        collapsed={collapsed}
        onClick={() => onSelect("home")}
      />
      <hr className="rail-separator" />
      <Reorder.Group axis="y" values={[...pins]} onReorder={(next: ToolId[]) => onPinsChange(next)} className="rail-pins" layoutScroll>
        {pins.map((id) => (
          <PinnedRow
            key={id}
            id={id}
            active={view === id}
            collapsed={collapsed}
            pins={pins}
            onPinsChange={onPinsChange}
            onSelect={onSelect}
          />
        ))}
      </Reorder.Group>
      <hr className="rail-separator" />
      <UpdateBadge collapsed={collapsed} />
      <RailButton icon={<BookOpen size={18} />} label={t("rail.tutorials")} collapsed={collapsed} onClick={() => void openDocs(locale)} />
      <RailButton
        icon={<MessageSquare size={18} />}
        label={t("rail.feedback")}
        collapsed={collapsed}
        onClick={() => void openFeedback(locale)}
      />
      <RailButton
        id="rail-settings"
        icon={<Settings size={18} />}
        label={t("rail.settings")}
        collapsed={collapsed}
        onClick={onOpenSettings}
      />
      <hr className="rail-separator" />
      <RailButton
        id="rail-collapse"
        icon={collapsed ? <PanelLeftOpen size={18} /> : <PanelLeftClose size={18} />}
        label={collapsed ? t("rail.expand") : t("rail.collapse")}
        collapsed={collapsed}
        onClick={() => onCollapsedChange(!collapsed)}
      />
    </nav>
  );
}
