// The crop and resize tool: Batch resizes many images by percentage, edge or fixed size; Auto
// crops a list around each image's detected subject; Manual frames one image by hand. Each mode
// keeps its own content and settings across switches.
import { Crop } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { SegmentedControl } from "../../components/SegmentedControl";
import { subjectDetectCapabilities } from "../../commands";
import { useI18n } from "../../i18n/I18nProvider";
import type { WorkspaceProps } from "../contract";
import { BatchScreen, screenTexts, summarize, SummaryBar } from "../shared/batch";
import { DropOverlay } from "../shared/DropOverlay";
import { useImageDrops, useWorkspaceKeys } from "../shared/hooks";
import { isRunnable } from "../shared/items";
import { useToolModel } from "../../models/useToolModel";
import { AutoMode } from "./auto/AutoMode";
import { BIREFNET_ID, useAutoCrop } from "./auto/useAutoCrop";
import { BatchInspector } from "./BatchInspector";
import { ManualBody, ManualHeader, ManualInspector } from "./manual/ManualMode";
import { useManualCrop } from "./manual/useManualCrop";
import { CROP_VIEW, CropParamsContext, useCropBatch } from "./tool";

const TEXTS = screenTexts({
  title: "tool.crop.label",
  intakeTitle: "crop.picker.title",
  hint: "crop.picker.hint",
  formats: "crop.picker.formats",
  dropFormats: "crop.dropSupports",
  desktopOnly: "crop.error.desktop",
});
const LAYOUTS = ["grid", "list"] as const;
const LAYOUT_KEY = "velmora-resize-layout";
const DETECTOR_MODELS = [BIREFNET_ID];
const MODE_KEY = "velmora-crop-mode";
const MODES = ["batch", "auto", "manual"] as const;
type Mode = (typeof MODES)[number];

function storedMode(): Mode {
  try {
    const value = localStorage.getItem(MODE_KEY);
    return value === "manual" || value === "auto" ? value : "batch";
  } catch {
    return "batch";
  }
}

export default function CropResizeWorkspace({ active, onRequestModelDownload }: WorkspaceProps) {
  const { t } = useI18n();
  const batch = useCropBatch(t);
  const [mode, setMode] = useState<Mode>(storedMode);
  // No system detector exists here: the background-removal model is the detector.
  const detector = useToolModel("crop", {
    active: active && mode === "auto",
    onRequestDownload: onRequestModelDownload,
    modelIds: DETECTOR_MODELS,
  });
  const { ready: detectorReady, download: requestModel } = detector;
  const manual = useManualCrop(t, { requestModel });
  const auto = useAutoCrop(t, { modelAvailable: detector.ensureReady, requestModel });
  const summary = useMemo(() => summarize(batch.items), [batch.items]);
  useEffect(() => {
    try {
      localStorage.setItem(MODE_KEY, mode);
    } catch {
      /* storage refused: the choice lasts for this session */
    }
  }, [mode]);
  useEffect(() => {
    if (active) void subjectDetectCapabilities().catch(() => undefined);
  }, [active]);
  const manualActive = active && mode === "manual";
  const dragging = useImageDrops(manualActive, manual.exporting, (paths) => void manual.load(paths[0]));
  useWorkspaceKeys(manualActive, { onOpen: () => void manual.pick(), onRun: () => void manual.exportCrop() });

  const busy = batch.running || manual.exporting || auto.running;
  // The model arriving (from the download prompt) while the automatic mode shows: detect again.
  const wasReady = useRef(detectorReady);
  const { redetect } = auto;
  useEffect(() => {
    if (detectorReady && !wasReady.current && mode === "auto") redetect();
    wasReady.current = detectorReady;
  }, [detectorReady, mode, redetect]);
  const switcher = (
    <SegmentedControl
      size="small"
      id="crop-mode"
      value={mode}
      disabled={busy}
      ariaLabel={t("tool.crop.label")}
      onChange={setMode}
      options={MODES.map((value) => ({ value, label: t(`crop.mode.${value}`) }))}
    />
  );
  const batchPaths = useMemo(
    () => batch.items.filter((item) => isRunnable(item) && item.width > 0).map((item) => item.path),
    [batch.items],
  );
  const loadFromBatch = () => {
    const first = batch.items.find((item) => isRunnable(item) && item.width > 0 && item.height > 0);
    if (first) void manual.load(first.path);
  };

  return (
    <>
      <CropParamsContext.Provider value={batch.params}>
        <BatchScreen
          toolId="crop"
          icon={Crop}
          active={active && mode === "batch"}
          t={t}
          model={batch}
          view={CROP_VIEW}
          texts={TEXTS}
          layouts={LAYOUTS}
          layoutKey={LAYOUT_KEY}
          headerExtra={switcher}
          totalBytes={summary.totalBytes}
          summary={<SummaryBar summary={summary} t={t} />}
          inspector={<BatchInspector model={batch} t={t} />}
        />
      </CropParamsContext.Provider>
      <AutoMode
        model={auto}
        t={t}
        active={active && mode === "auto"}
        switcher={switcher}
        detectorReady={detectorReady}
        detector={detector.entry ?? undefined}
        onDownload={requestModel}
        batchPaths={batchPaths}
      />
      <section className="workspace workspace-batch" data-tool="crop" data-mode="manual" hidden={!manualActive}>
        <header className="view-header">
          <Crop size={16} className="view-header-icon" />
          <h1 className="view-header-title">{t("tool.crop.label")}</h1>
          {switcher}
          <ManualHeader model={manual} t={t} />
        </header>
        <div className="workspace-batch-main">
          <div className="workspace-batch-body">
            <ManualBody model={manual} t={t} batchCount={batch.items.length} onLoadFromBatch={loadFromBatch} />
            <DropOverlay visible={dragging} title={t("drop.release")} formats={t("crop.dropSupports")} />
          </div>
          <ManualInspector model={manual} t={t} />
        </div>
      </section>
    </>
  );
}
