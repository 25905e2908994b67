// The automatic mode on the shared batch screen: the rail of cards above the selected item's
// stage, the detection state in the header, and the inspector.
import { Crop, RefreshCw } from "lucide-react";
import { useMemo, type ReactNode } from "react";
import { desktop } from "../../../commands";
import type { ModelStatus } from "../../../commands/types";
import { formatBytes } from "../../../lib/format";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { Spinner } from "../../../components/Spinner";
import { DownloadModelButton } from "../../../models/ToolModelRow";
import { BatchScreen, screenTexts, summarize } from "../../shared/batch";
import { AutoFooter } from "./AutoCard";
import { AutoContext, AutoStage } from "./AutoStage";
import { AutoInspector } from "./AutoInspector";
import { autoView, type AutoItem } from "./tool";
import type { AutoModel } from "./useAutoCrop";

const TEXTS = screenTexts({
  title: "tool.crop.label",
  intakeTitle: "crop.auto.pickerTitle",
  hint: "crop.auto.pickerHint",
  formats: "crop.picker.formats",
  dropFormats: "crop.dropSupports",
  desktopOnly: "crop.error.desktop",
});
const LAYOUTS = ["compare"] as const;

function Viewer({ item, t }: { item: AutoItem; t: TranslateFn }) {
  return <AutoStage item={item} t={t} />;
}

export function AutoMode({
  model,
  t,
  active,
  switcher,
  detectorReady,
  detector,
  onDownload,
  batchPaths,
}: {
  model: AutoModel;
  t: TranslateFn;
  active: boolean;
  switcher: ReactNode;
  detectorReady: boolean;
  onDownload: () => void;
  detector: ModelStatus | undefined; // the background-removal model that finds the subjects
  batchPaths: readonly string[]; // the Batch list's readable images, offered for import
}) {
  const view = useMemo(() => autoView(model.params), [model.params]);
  const summary = useMemo(() => summarize(model.items), [model.items]);
  const { detecting } = model;
  const header = (
    <>
      {switcher}
      {detecting && (
        <span className="view-header-meta" data-testid="detecting">
          <Spinner className="view-header-spinner" />
          {detecting.total > 0 ? t("crop.auto.detectingCount", { done: detecting.done, total: detecting.total }) : t("crop.auto.detecting")}
        </span>
      )}
      {model.items.length > 0 && (
        <button
          type="button"
          className="button is-small"
          data-action="redetect"
          onClick={model.redetect}
          disabled={model.loading || model.running || detecting !== null}
        >
          <RefreshCw size={14} className={detecting ? "spin" : undefined} />
          {t("crop.auto.redetect")}
        </button>
      )}
      {model.items.length === 0 && desktop && !detectorReady && (
        <DownloadModelButton label={t("crop.auto.engine.downloadModel")} onClick={onDownload} />
      )}
    </>
  );
  return (
    <AutoContext.Provider value={model}>
      <BatchScreen
        toolId="crop"
        mode="auto"
        icon={Crop}
        active={active}
        t={t}
        model={model}
        view={view}
        texts={TEXTS}
        layouts={LAYOUTS}
        layoutKey="velmora-autocrop-layout"
        Viewer={Viewer}
        totalBytes={summary.totalBytes}
        headerExtra={header}
        intakeNotice={
          desktop && !detectorReady && detector
            ? t("crop.auto.modelNeeded", { name: detector.name, size: formatBytes(detector.sizeBytes) })
            : undefined
        }
        summary={<AutoFooter items={model.items} running={model.running} t={t} />}
        inspector={<AutoInspector model={model} t={t} detectorReady={detectorReady} onDownload={onDownload} />}
        intakeExtra={
          batchPaths.length > 0 && (
            <button
              type="button"
              className="button"
              disabled={model.busy}
              onClick={() => void model.addPaths([...batchPaths])}
              data-action="import-from-batch"
            >
              {t("crop.auto.importFromBatch", { count: batchPaths.length })}
            </button>
          )
        }
      />
    </AutoContext.Provider>
  );
}
