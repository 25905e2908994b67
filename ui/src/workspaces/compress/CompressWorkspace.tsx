// The compress tool: a list of JPEG, PNG, WebP and GIF files made smaller in their own format.
import { Shrink } from "lucide-react";
import { useMemo } from "react";
import { useI18n } from "../../i18n/I18nProvider";
import type { WorkspaceProps } from "../contract";
import { BatchScreen, screenTexts, summarize, SummaryBar, type SummaryTexts } from "../shared/batch";
import { BeforeAfterViewer } from "./BeforeAfterViewer";
import { CompressInspector } from "./CompressInspector";
import { LAYOUTS, LAYOUT_KEY } from "./state";
import { COMPRESS_VIEW, useCompress } from "./tool";

const TEXTS = screenTexts({
  title: "tool.compress.label",
  hint: "tool.compress.description",
  formats: "compress.dropSupports",
  desktopOnly: "compress.error.desktop",
});

const SUMMARY: SummaryTexts = {
  saved: "compress.summary.saved",
  larger: "compress.summary.larger",
  unchanged: "compress.summary.unchanged",
};

export default function CompressWorkspace({ active }: WorkspaceProps) {
  const { t } = useI18n();
  const model = useCompress(t);
  // One pass over the list per change, shared by the header and the summary bar.
  const summary = useMemo(() => summarize(model.items), [model.items]);
  return (
    <BatchScreen
      toolId="compress"
      icon={Shrink}
      active={active}
      t={t}
      model={model}
      view={COMPRESS_VIEW}
      texts={TEXTS}
      layouts={LAYOUTS}
      layoutKey={LAYOUT_KEY}
      Viewer={BeforeAfterViewer}
      totalBytes={summary.totalBytes}
      summary={<SummaryBar summary={summary} t={t} texts={SUMMARY} />}
      inspector={<CompressInspector model={model} t={t} />}
    />
  );
}
