// The split tool: images cut into a grid or into tiles of a fixed size, every plan drawn live
// over its preview from the same settings that are sent.
import { Grid2x2 } from "lucide-react";
import { useMemo, useState } from "react";
import { useI18n } from "../../i18n/I18nProvider";
import type { WorkspaceProps } from "../contract";
import { BatchScreen, screenTexts } from "../shared/batch";
import { SplitInspector } from "./SplitInspector";
import { SplitStage } from "./SplitStage";
import { SplitSummaryBar } from "./SplitSummaryBar";
import { LAYOUTS, LAYOUT_KEY, summarizeSplit } from "./state";
import { SPLIT_VIEW, SplitParamsContext, useSplit } from "./tool";

const TEXTS = screenTexts({
  title: "tool.split.label",
  intakeTitle: "split.picker.title",
  hint: "split.picker.hint",
  count: "split.count",
  formats: "split.picker.formats",
  dropFormats: "split.dropSupports",
  desktopOnly: "split.error.desktop",
  layouts: { stage: "split.layout.stage" },
});

export default function SplitWorkspace({ active }: WorkspaceProps) {
  const { t } = useI18n();
  const model = useSplit(t);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const selection = useMemo(() => ({ id: selectedId, select: setSelectedId }), [selectedId]);
  const selected = model.items.find((item) => item.id === selectedId);
  // One pass over the list per change, shared by the header, the footer and the estimate.
  const summary = useMemo(() => summarizeSplit(model.items, model.params), [model.items, model.params]);
  return (
    <SplitParamsContext.Provider value={model.params}>
      <BatchScreen
        toolId="split"
        icon={Grid2x2}
        active={active}
        t={t}
        model={model}
        view={SPLIT_VIEW}
        texts={TEXTS}
        layouts={LAYOUTS}
        layoutKey={LAYOUT_KEY}
        Viewer={SplitStage}
        selection={selection}
        openInViewer
        arrowKeys
        meta={<span data-testid="total-tiles">{t("split.totalTiles", { count: summary.plannedTiles })}</span>}
        summary={<SplitSummaryBar summary={summary} t={t} />}
        inspector={<SplitInspector model={model} selected={selected} summary={summary} t={t} />}
      />
    </SplitParamsContext.Provider>
  );
}
