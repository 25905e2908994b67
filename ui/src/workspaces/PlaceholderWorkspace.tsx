// Stands in for a tool whose workspace is not built yet: its name and what it will do.
import type { ToolId } from "../shell/tools";
import { toolById } from "../shell/tools";
import { useI18n } from "../i18n/I18nProvider";
import { useUnavailableTools } from "../shell/availability";
import type { WorkspaceProps } from "./contract";

export default function PlaceholderWorkspace({ toolId, active }: WorkspaceProps & { toolId: ToolId }) {
  const { t } = useI18n();
  const tool = toolById(toolId)!;
  const Icon = tool.icon;
  const unavailable = useUnavailableTools().has(toolId);
  return (
    <section className="workspace workspace-placeholder" data-tool={toolId} hidden={!active}>
      <header className="view-header">
        <Icon size={16} className="view-header-icon" />
        <h1 className="view-header-title">{t(tool.labelKey)}</h1>
      </header>
      <div className="workspace-placeholder-body">
        <span className="workspace-placeholder-icon tool-icon">
          <Icon size={28} />
        </span>
        <p>{t(tool.descriptionKey)}</p>
        {unavailable && (
          <div className="workspace-unavailable" data-testid="tool-unavailable" role="status">
            <strong>{t("problem.unavailable")}</strong>
            <p>{t("problem.unavailableHint")}</p>
          </div>
        )}
      </div>
    </section>
  );
}
