// The convert tool: JPEG, PNG, WebP, HEIC and TIFF images re-encoded in bulk, keeping their size.
import { ArrowRightLeft, Grid2x2, List } from "lucide-react";
import { useMemo } from "react";
import { useI18n } from "../../i18n/I18nProvider";
import type { WorkspaceProps } from "../contract";
import { BatchScreen, screenTexts, SummaryBar } from "../shared/batch";
import { ConvertInspector } from "./ConvertInspector";
import { LAYOUTS, LAYOUT_KEY, summarizeConvert } from "./state";
import { CONVERT_VIEW, ConvertTarget, useConvert } from "./tool";

const TEXTS = screenTexts({
  title: "tool.convert.label",
  intakeTitle: "convert.picker.title",
  hint: "convert.picker.hint",
  formats: "convert.picker.formats",
  dropFormats: "convert.dropSupports",
  desktopOnly: "convert.error.desktop",
});

const ICONS = { grid: <Grid2x2 size={14} />, list: <List size={14} /> };

export default function ConvertWorkspace({ active }: WorkspaceProps) {
  const { t } = useI18n();
  const model = useConvert(t);
  const summary = useMemo(() => summarizeConvert(model.items), [model.items]);
  return (
    <ConvertTarget.Provider value={model.params.format}>
      <BatchScreen
        toolId="convert"
        icon={ArrowRightLeft}
        active={active}
        t={t}
        model={model}
        view={CONVERT_VIEW}
        texts={TEXTS}
        layouts={LAYOUTS}
        layoutKey={LAYOUT_KEY}
        layoutIcons={ICONS}
        totalBytes={summary.totalBytes}
        summary={
          <SummaryBar summary={summary} t={t}>
            {summary.skipped > 0 && (
              <span className="badge" data-testid="summary-skipped">
                {t("convert.summary.skipped", { count: summary.skipped })}
              </span>
            )}
          </SummaryBar>
        }
        inspector={<ConvertInspector model={model} t={t} />}
      />
    </ConvertTarget.Provider>
  );
}
