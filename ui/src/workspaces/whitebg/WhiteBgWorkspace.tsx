// The white-background tool: product photos prepared once (cut out, cropped) when selected, then
// composed live on the studio stage while framing and shadow change, and exported as one batch.
import { LayoutGrid, List, ShoppingBag, SquareDashed } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { assetUrl, desktop, errorText, whiteBgClearPreview, whiteBgPrepare } from "../../commands";
import { useI18n } from "../../i18n/I18nProvider";
import { readStored, writeStored } from "../../lib/storage";
import { DownloadModelButton } from "../../models/ToolModelRow";
import { useToolModel } from "../../models/useToolModel";
import { notify } from "../../shell/toast";
import { ADDED_TOAST_MS } from "../shared/addItems";
import type { WorkspaceProps } from "../contract";
import { BatchScreen, ModelBatchSummary, screenTexts, summarize } from "../shared/batch";
import { MODEL_ID, LAYOUTS, LAYOUT_KEY, TOOL_ID, ratioOf, type WhiteBgItem } from "./state";
import { StageContext, StageViewer, type Framing, type StageContextValue } from "./StudioStage";
import { WHITE_BG_VIEW, useWhiteBg } from "./tool";
import { WhiteBgInspector } from "./WhiteBgInspector";

const TEXTS = screenTexts({
  title: "tool.ecommerce.label",
  intakeTitle: "whiteBg.picker.title",
  hint: "whiteBg.picker.hint",
  formats: "whiteBg.picker.formats",
  dropFormats: "whiteBg.dropSupports",
  desktopOnly: "whiteBg.error.desktop",
  layouts: { canvas: "whiteBg.layout.canvas" },
});
// The tool runs on the background-removal model.
const MODEL_IDS = [MODEL_ID];
const ICONS = { canvas: <SquareDashed size={14} />, grid: <LayoutGrid size={14} />, list: <List size={14} /> };

// An earlier layout name of the same view.
if (readStored(LAYOUT_KEY) === "compare") writeStored(LAYOUT_KEY, "canvas");

// A framing change makes a done item's export stale; its output path stays, so the next export
// replaces the same file.
const stale = (item: WhiteBgItem): WhiteBgItem =>
  item.status === "done"
    ? {
        ...item,
        status: "pending",
        bytesOut: null,
        outputSrc: null,
        elapsedMs: null,
        outputWidth: null,
        outputHeight: null,
        outputFormat: null,
        reusedCache: null,
      }
    : item;

function withFraming(item: WhiteBgItem, framing: Framing, resetRatio: boolean): WhiteBgItem {
  const { contentRatio: own, ...rest } = { ...item, ...framing };
  return stale(resetRatio || own === undefined ? (rest as WhiteBgItem) : { ...rest, contentRatio: own });
}

export default function WhiteBgWorkspace({ active, onRequestModelDownload }: WorkspaceProps) {
  const { t } = useI18n();
  const base = useWhiteBg(t);
  const { entry, ready, download, ensureReady } = useToolModel(TOOL_ID, {
    active,
    onRequestDownload: onRequestModelDownload,
    modelIds: MODEL_IDS,
  });
  const { params, items, running, edit, update, setParams } = base;
  const modelReady = !params.autoCutout || ready;
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const selected = items.find((item) => item.id === selectedId) ?? items[0] ?? null;
  const inFlight = useRef(new Set<string>());
  const modelId = entry?.id ?? MODEL_ID;

  const prepare = useCallback(
    async (item: WhiteBgItem, autoCutout: boolean) => {
      const key = `${item.id}:${autoCutout}`;
      if (inFlight.current.has(key)) return;
      inFlight.current.add(key);
      const mark = (change: (i: WhiteBgItem) => WhiteBgItem) => update((list) => list.map((i) => (i.id === item.id ? change(i) : i)));
      mark((i) => ({ ...i, prepareStatus: "preparing", prepareError: null }));
      try {
        const answer = await whiteBgPrepare({ input: item.path, autoCutout, cutoutModelId: modelId });
        mark((i) => ({
          ...i,
          width: answer.sourceWidth,
          height: answer.sourceHeight,
          format: answer.sourceFormat,
          cropWidth: answer.cropWidth,
          cropHeight: answer.cropHeight,
          cutoutPreviewSrc: `${assetUrl(answer.cutoutPreviewPath)}?v=${Date.now()}`,
          preparedKey: autoCutout ? "true" : "false",
          prepareStatus: "ready",
        }));
      } catch (error) {
        mark((i) => ({ ...i, prepareStatus: "error", prepareError: errorText(error) }));
      } finally {
        inFlight.current.delete(key);
      }
    },
    [modelId, update],
  );

  // The selected item (else the first) is prepared once for the current auto-cutout setting.
  useEffect(() => {
    if (!active || !desktop || running || !modelReady || !selected || !selected.path || !selected.format) return;
    const key = params.autoCutout ? "true" : "false";
    if (selected.prepareStatus === "ready" && selected.cutoutPreviewSrc && selected.preparedKey === key) return;
    if (selected.prepareStatus === "preparing" || selected.prepareStatus === "error") return;
    const timer = window.setTimeout(() => void prepare(selected, params.autoCutout), 0);
    return () => window.clearTimeout(timer);
  }, [active, running, modelReady, selected, params.autoCutout, prepare]);

  const setAutoCutout = useCallback(
    (on: boolean) => {
      if (running) return;
      setParams({ autoCutout: on });
      update((list) => list.map((i) => (i.format ? { ...i, prepareStatus: "idle", preparedKey: null, prepareError: null } : i)));
    },
    [running, setParams, update],
  );
  const onFraming = useCallback(
    (id: string, framing: Framing, resetRatio = false) =>
      edit((list) => list.map((i) => (i.id === id ? withFraming(i, framing, resetRatio) : i))),
    [edit],
  );
  const onRatio = useCallback(
    (ratio: number) => {
      setParams({ contentRatio: ratio });
      if (selected) onFraming(selected.id, { contentRatio: ratio });
    },
    [onFraming, selected, setParams],
  );
  const onApplyAll = useCallback(
    (item: WhiteBgItem) => {
      if (running) return;
      const ratio = ratioOf(item, params);
      setParams({ contentRatio: ratio });
      edit((list) => list.map((i) => withFraming(i, { contentRatio: ratio, offsetX: item.offsetX, offsetY: item.offsetY }, false)));
      notify.success(t("whiteBg.toast.appliedAllFraming"), { duration: ADDED_TOAST_MS });
    },
    [edit, params, running, setParams, t],
  );
  const onRetry = useCallback((item: WhiteBgItem) => void prepare(item, params.autoCutout), [prepare, params.autoCutout]);

  // Leaving the screen for good, and clearing the list, drop the prepared previews.
  useEffect(() => () => void whiteBgClearPreview().catch(() => undefined), []);
  const clear = useCallback(() => {
    if (running) return;
    base.clear();
    void whiteBgClearPreview().catch(() => undefined);
  }, [base, running]);

  const run = useCallback(async () => {
    if (running || !desktop) return;
    if (params.autoCutout && !(await ensureReady())) {
      download();
      return;
    }
    await base.run();
  }, [base, download, ensureReady, params.autoCutout, running]);
  const model = useMemo(() => ({ ...base, run, clear }), [base, run, clear]);
  const stage: StageContextValue = useMemo(
    () => ({ params, running, modelReady, itemCount: items.length, onFraming, onApplyAll, onRetry, onDownload: download }),
    [params, running, modelReady, items.length, onFraming, onApplyAll, onRetry, download],
  );
  const headerExtra =
    items.length === 0 && desktop && !modelReady ? <DownloadModelButton label={t("models.downloadModel")} onClick={download} /> : undefined;
  return (
    <StageContext.Provider value={stage}>
      <BatchScreen
        toolId={TOOL_ID}
        icon={ShoppingBag}
        active={active}
        t={t}
        model={model}
        view={WHITE_BG_VIEW}
        texts={TEXTS}
        layouts={LAYOUTS}
        layoutKey={LAYOUT_KEY}
        layoutIcons={ICONS}
        Viewer={StageViewer}
        selection={{ id: selected?.id ?? null, select: setSelectedId }}
        openInViewer="doubleClick"
        headerExtra={headerExtra}
        summary={<ModelBatchSummary summary={summarize(items)} items={items} />}
        inspector={
          <WhiteBgInspector
            model={model}
            t={t}
            entry={entry}
            ready={modelReady}
            selected={selected}
            onAutoCutout={setAutoCutout}
            onRatio={onRatio}
            onRun={() => void run()}
            onDownload={download}
          />
        }
      />
    </StageContext.Provider>
  );
}
