// The watermark tool: text or a picture stamped once or tiled on a list of images, drawn live
// over every preview from the same settings that are sent.
import { Stamp } from "lucide-react";
import { useCallback, useEffect, useMemo, useState } from "react";
import { listSystemFonts } from "../../commands";
import type { SystemFont } from "../../commands/types";
import { useI18n } from "../../i18n/I18nProvider";
import { notify } from "../../shell/toast";
import type { WorkspaceProps } from "../contract";
import { BatchScreen, screenTexts, summarize, SummaryBar } from "../shared/batch";
import { builtInFonts } from "../../commands/fonts";
import { PreviewContext, useFontFace, usePicture, type PreviewEnv } from "./preview";
import { InspectContext, InspectDialog, useInspected } from "./InspectDialog";
import { SingleViewer } from "./SingleViewer";
import { LAYOUT_KEY } from "./state";
import { WATERMARK_VIEW, useWatermark } from "./tool";
import { WatermarkInspector } from "./WatermarkInspector";

const LAYOUTS = ["single", "grid", "list"] as const;

const TEXTS = screenTexts({
  title: "tool.watermark.label",
  intakeTitle: "watermark.picker.title",
  hint: "watermark.picker.hint",
  formats: "watermark.dropSupports",
  desktopOnly: "watermark.error.desktop",
  layouts: { single: "watermark.layout.single" },
});

// The installed families, asked whenever the workspace becomes active (the answer is kept for the run).
function useFonts(active: boolean): SystemFont[] {
  const [fonts, setFonts] = useState<SystemFont[]>(builtInFonts);
  useEffect(() => {
    if (!active) return;
    let live = true;
    void listSystemFonts().then((list) => live && setFonts(list));
    return () => {
      live = false;
    };
  }, [active]);
  return fonts;
}

export default function WatermarkWorkspace({ active }: WorkspaceProps) {
  const { t } = useI18n();
  const model = useWatermark(t);
  const fonts = useFonts(active);
  const { params } = model;
  const picture = usePicture(params.kind === "image" ? (params.image?.src ?? null) : null);
  const fontsVersion = useFontFace(fonts, params.kind === "text" ? params.fontFamily : null);
  const env: PreviewEnv = useMemo(() => ({ params, picture, fontsVersion }), [params, picture, fontsVersion]);

  // A mark that cannot be drawn is named before the folder and suffix checks.
  const { run: runBatch } = model;
  const run = useCallback(async () => {
    if (model.running) return;
    if (params.kind === "text" && params.text.trim() === "") {
      notify.error(t("watermark.error.emptyText"));
      return;
    }
    if (params.kind === "image" && !params.image?.path) {
      notify.error(t("watermark.error.noImage"));
      return;
    }
    await runBatch();
  }, [model.running, params, runBatch, t]);
  const screenModel = useMemo(() => ({ ...model, run }), [model, run]);
  // One pass over the list per change, shared by the header and the summary bar.
  const summary = useMemo(() => summarize(model.items), [model.items]);
  const inspected = useInspected(model.items);

  return (
    <PreviewContext.Provider value={env}>
      <InspectContext.Provider value={inspected.open}>
        <BatchScreen
          toolId="watermark"
          icon={Stamp}
          active={active}
          t={t}
          model={screenModel}
          view={WATERMARK_VIEW}
          texts={TEXTS}
          layouts={LAYOUTS}
          layoutKey={LAYOUT_KEY}
          Viewer={SingleViewer}
          totalBytes={summary.totalBytes}
          openInViewer="doubleClick"
          summary={<SummaryBar summary={summary} t={t} />}
          inspector={<WatermarkInspector model={model} fonts={fonts} t={t} onRun={() => void run()} />}
        />
        <InspectDialog item={inspected.item} onClose={inspected.close} t={t} />
      </InspectContext.Provider>
    </PreviewContext.Provider>
  );
}
