// The home screen: the four groups of tools as cards, each with a star that pins it to the rail.
import { House, Star } from "lucide-react";
import { useEffect } from "react";
import clsx from "clsx";
import { useI18n } from "../i18n/I18nProvider";
import { Logo } from "../components/Logo";
import { Tip } from "../components/Tip";
import { homeSections, type ToolDefinition, type ToolId } from "./tools";
import { useUnavailableTools } from "./availability";
import { startWindowDrag } from "./windowDrag";

const SECTIONS = homeSections();
const HOME_MARK = "velmora:home";
const TOOL_COUNT = SECTIONS.reduce((n, s) => n + s.tools.length, 0);

function ToolCard({
  tool,
  pinned,
  unavailable,
  onOpen,
  onTogglePin,
}: {
  tool: ToolDefinition;
  pinned: boolean;
  unavailable: boolean;
  onOpen: () => void;
  onTogglePin: () => void;
}) {
  const { t } = useI18n();
  const label = t(tool.labelKey);
  const Icon = tool.icon;
  return (
    <div className={clsx("tool-card", unavailable && "is-unavailable")} data-tool={tool.id} data-unavailable={unavailable || undefined}>
      <button type="button" className="tool-card-open" onClick={onOpen}>
        <span className="tool-card-icon tool-icon">
          <Icon size={20} />
        </span>
        <span className="tool-card-label" title={label}>
          {label}
        </span>
        <span className="tool-card-description" title={t(tool.descriptionKey)}>
          {t(tool.descriptionKey)}
        </span>
        {unavailable && (
          <span className="tool-card-unavailable" data-testid="tool-unavailable">
            {t("problem.unavailable")}
          </span>
        )}
      </button>
      <Tip label={pinned ? t("home.unpinTooltip") : t("home.pinTooltip")}>
        <button
          type="button"
          className={clsx("tool-card-pin", pinned && "is-pinned")}
          aria-pressed={pinned}
          aria-label={pinned ? t("home.unpinFromRail", { name: label }) : t("home.pinToRail", { name: label })}
          onClick={onTogglePin}
        >
          <Star size={15} fill={pinned ? "currentColor" : "none"} />
        </button>
      </Tip>
    </div>
  );
}

export function Home({
  pins,
  onOpenTool,
  onTogglePin,
}: {
  pins: readonly ToolId[];
  onOpenTool: (id: ToolId) => void;
  onTogglePin: (id: ToolId) => void;
}) {
  const { t } = useI18n();
  const unavailable = useUnavailableTools();
  // For the start-up benchmark: when the home view first stood (bench/ui_startup_bench.mjs).
  useEffect(() => {
    if (performance.getEntriesByName(HOME_MARK).length === 0) performance.mark(HOME_MARK);
  }, []);
  return (
    <section id="home" className="home" aria-labelledby="home-title">
      <header className="view-header" onPointerDown={startWindowDrag}>
        <House size={16} className="view-header-icon" />
        <h1 id="home-title" className="view-header-title">
          {t("home.title")}
        </h1>
        <span className="view-header-meta">{t("home.toolsCount", { count: TOOL_COUNT })}</span>
        <span className="home-badge">{t("home.localBadge")}</span>
      </header>
      <div className="home-body">
        <div className="home-hero">
          <Logo size={44} />
          <div>
            <h2 className="home-name">{t("app.name")}</h2>
            <p className="home-subtitle">{t("home.subtitle")}</p>
          </div>
        </div>
        {SECTIONS.map(({ group, tools }) => (
          <section key={group.id} className="home-group" data-group={group.id} aria-labelledby={`home-group-${group.id}`}>
            <h3 id={`home-group-${group.id}`} className="home-group-title">
              {t(group.titleKey)}
              <span className="home-group-count">{tools.length}</span>
            </h3>
            <div className="tool-grid">
              {tools.map((tool) => (
                <ToolCard
                  key={tool.id}
                  tool={tool}
                  pinned={pins.includes(tool.id)}
                  unavailable={unavailable.has(tool.id)}
                  onOpen={() => onOpenTool(tool.id)}
                  onTogglePin={() => onTogglePin(tool.id)}
                />
              ))}
            </div>
          </section>
        ))}
      </div>
    </section>
  );
}
