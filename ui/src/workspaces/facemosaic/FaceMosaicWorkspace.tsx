// The face-mosaic tool: images whose faces are found by the built-in detector and covered by a
// mosaic, a blur, a colour or a sticker, edited box by box on a stage with a live preview.
import { RefreshCw, ScanFace } from "lucide-react";
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { assetUrl, desktop, errorText, faceMosaicCopy } from "../../commands";
import { useI18n, type TranslateFn } from "../../i18n/I18nProvider";
import { notify } from "../../shell/toast";
import type { WorkspaceProps } from "../contract";
import { BatchScreen, screenTexts } from "../shared/batch";
import { useShortcut, isTextField } from "../shared/hooks";
import { outputProblem } from "../shared/naming";
import { FaceMosaicFooter } from "./FaceMosaicFooter";
import { FaceMosaicInspector } from "./FaceMosaicInspector";
import { FaceMosaicStage, type StageTool, type StageView } from "./FaceMosaicStage";
import { StageToolbar } from "./StageToolbar";
import * as S from "./state";
import { faceMosaicView, useFaceMosaic, type FaceMosaicModel } from "./tool";
import { useDetection } from "./useDetection";

const TEXTS = screenTexts({
  title: "tool.face-mosaic.label",
  intakeTitle: "faceMosaic.empty.title",
  hint: "faceMosaic.empty.hint",
  formats: "convert.picker.formats",
  desktopOnly: "stitch.empty.desktopHint",
});
const LAYOUTS = ["compare"] as const;
const HOME_VIEW: StageView = { zoom: 1, pan: { x: 0, y: 0 } };

interface StageState {
  model: FaceMosaicModel;
  tool: StageTool;
  setTool: (tool: StageTool) => void;
  view: StageView;
  setView: (view: StageView) => void;
  fit: number;
  setFit: (fit: number) => void;
  comparing: boolean;
  setComparing: (on: boolean) => void;
  panning: boolean;
  selectedRegion: string | null;
  setSelectedRegion: (id: string | null) => void;
  sticker: HTMLImageElement | null;
  change: (item: S.MosaicItem, edit: (edits: S.Edits, regions: S.Region[]) => S.Edits) => void;
  step: (item: S.MosaicItem, kind: "undo" | "redo") => void;
}
const StageContext = createContext<StageState | null>(null);

// The stage of the selected item with its toolbar and the line under it.
function Viewer({ item, t }: { item: S.MosaicItem; t: TranslateFn }) {
  const s = useContext(StageContext)!;
  const { params, running } = s.model;
  const regions = S.regionsOf(item, params.minConfidence);
  const selected = regions.find((r) => r.id === s.selectedRegion) ?? null;
  const hint = s.comparing
    ? t("faceMosaic.originalBadge")
    : item.detectStatus === "detecting"
      ? t("faceMosaic.detecting")
      : item.detectStatus === "done" && (item.detection?.faces.length ?? 0) === 0 && regions.length === 0
        ? t("faceMosaic.noFaces")
        : t(s.tool === "box" ? "faceMosaic.hint.box" : "faceMosaic.hint.select");
  return (
    <div className="mosaic-viewer">
      <StageToolbar state={s} item={item} selected={selected} t={t} />
      <FaceMosaicStage
        item={item}
        regions={regions}
        params={params}
        sticker={s.sticker}
        tool={s.tool}
        view={s.view}
        onView={s.setView}
        onFit={s.setFit}
        comparing={s.comparing}
        panning={s.panning}
        disabled={running}
        selectedId={s.selectedRegion}
        onSelect={s.setSelectedRegion}
        onToggle={(region) => s.change(item, (edits) => S.toggled(edits, region.id))}
        onChange={(region, box) => s.change(item, (edits) => S.moved(edits, region, box))}
        onAdd={(box) => {
          const region = S.manualRegion(box);
          s.change(item, (edits) => ({ ...edits, manualRegions: [...edits.manualRegions, region] }));
          s.setSelectedRegion(region.id);
          s.setTool("select");
        }}
        t={t}
      />
      <div className="mosaic-foot" data-testid="mosaic-hint" data-state={item.detectStatus}>
        {item.detectStatus === "error" ? <span className="is-error">{item.detectError}</span> : hint}
      </div>
    </div>
  );
}

function useSticker(params: S.MosaicParams): HTMLImageElement | null {
  const [sticker, setSticker] = useState<HTMLImageElement | null>(null);
  useEffect(() => {
    let live = true;
    const load = (src: string, fallback?: string) => {
      const img = new Image();
      img.crossOrigin = "anonymous";
      img.onload = () => live && setSticker(img);
      img.onerror = () => fallback && load(fallback);
      img.src = src;
    };
    const builtin = S.stickerUrl(params.stickerId);
    if (params.customStickerPath) load(assetUrl(params.customStickerPath), builtin);
    else load(builtin);
    return () => {
      live = false;
    };
  }, [params.stickerId, params.customStickerPath]);
  return sticker;
}

export default function FaceMosaicWorkspace({ active }: WorkspaceProps) {
  const { t } = useI18n();
  const model = useFaceMosaic(t);
  const detection = useDetection(model, t);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [tool, setTool] = useState<StageTool>("select");
  const [view, setView] = useState<StageView>(HOME_VIEW);
  const [fit, setFit] = useState(1);
  const [comparing, setComparing] = useState(false);
  const [panning, setPanning] = useState(false);
  const [selectedRegion, setSelectedRegion] = useState<string | null>(null);
  const [copying, setCopying] = useState(false);
  const sticker = useSticker(model.params);
  const { items, params, edit } = model;
  const current = items.find((i) => i.id === selectedId) ?? items[0] ?? null;
  useEffect(() => {
    if (!items.some((i) => i.id === selectedId)) setSelectedId(items[0]?.id ?? null);
  }, [items, selectedId]);
  useEffect(() => {
    setView(HOME_VIEW);
    setSelectedRegion(null);
  }, [current?.id]);

  const change = useCallback(
    (item: S.MosaicItem, apply: (edits: S.Edits, regions: S.Region[]) => S.Edits) =>
      edit((list) => list.map((i) => (i.id === item.id ? S.withEdits(i, apply(i.edits, S.regionsOf(i, params.minConfidence))) : i))),
    [edit, params.minConfidence],
  );
  const step = useCallback(
    (item: S.MosaicItem, kind: "undo" | "redo") =>
      edit((list) => list.map((i) => (i.id === item.id ? (kind === "undo" ? S.undo(i) : S.redo(i)) : i))),
    [edit],
  );
  const regions = useMemo(() => (current ? S.regionsOf(current, params.minConfidence) : []), [current, params.minConfidence]);

  const copy = useCallback(async () => {
    if (!desktop || !current || model.running || copying) return;
    setCopying(true);
    try {
      await faceMosaicCopy({ input: current.path, globalStyle: S.globalStyleOf(params), regions: S.regionsSent(current, params) });
      notify.success(t("faceMosaic.toast.copied"));
    } catch (error) {
      notify.error(errorText(error));
    } finally {
      setCopying(false);
    }
  }, [copying, current, model.running, params, t]);

  const onEditAll = (kind: "all" | "none" | "largest") => {
    if (!current) return;
    const auto = regions.filter((r) => r.source === "auto").map((r) => r.id);
    change(current, (edits, listed) => (kind === "largest" ? S.keptLargest(edits, listed) : S.switched(edits, auto, kind === "all")));
  };
  const onHighRecall = (on: boolean) => {
    model.setParams({ highRecall: on });
    detection.redetect(on);
  };

  useShortcut(
    active,
    (event) => {
      if (isTextField(event.target)) return;
      const mod = event.metaKey || event.ctrlKey;
      const key = event.key.toLowerCase();
      if (mod && key === "c") void copy();
      else if (mod && key === "z" && current && !model.running) step(current, event.shiftKey ? "redo" : "undo");
      else if (mod) return;
      else if (key === "v") setTool("select");
      else if (key === "r") setTool("box");
      else if (key === "\\") setComparing(true);
      else if (key === " ") setPanning(true);
      else if ((key === "delete" || key === "backspace") && current && selectedRegion) {
        const region = regions.find((r) => r.id === selectedRegion);
        if (region) change(current, (edits) => S.deleted(edits, region));
        setSelectedRegion(null);
      } else return;
      event.preventDefault();
    },
    (event) => {
      if (event.key === "\\") setComparing(false);
      if (event.key === " ") setPanning(false);
    },
  );

  const state: StageState = {
    model,
    tool,
    setTool,
    view,
    setView,
    fit,
    setFit,
    comparing,
    setComparing,
    panning,
    selectedRegion,
    setSelectedRegion,
    sticker,
    change,
    step,
  };
  const viewDef = useMemo(() => faceMosaicView(params.minConfidence), [params.minConfidence]);
  const headerExtra: ReactNode =
    items.length > 0 ? (
      <span className="mosaic-header-extra">
        {detection.detecting && <span data-testid="detecting">{t("faceMosaic.detecting")}</span>}
        <button
          type="button"
          className="icon-button"
          title={t("faceMosaic.redetect")}
          aria-label={t("faceMosaic.redetect")}
          disabled={model.busy || detection.detecting}
          onClick={() => detection.redetect(params.highRecall)}
          data-action="redetect"
        >
          <RefreshCw size={14} />
        </button>
      </span>
    ) : undefined;
  const clear = () => {
    detection.forget();
    model.clear();
  };
  // The export shortcut does nothing while the output is not settled (the button is disabled then).
  const run = async () => {
    if (outputProblem(model.output) === null) await model.run();
  };
  return (
    <StageContext.Provider value={state}>
      <BatchScreen
        toolId={S.TOOL_ID}
        icon={ScanFace}
        active={active}
        t={t}
        model={{ ...model, clear, run }}
        view={viewDef}
        texts={TEXTS}
        layouts={LAYOUTS}
        layoutKey="velmora-face-mosaic-layout"
        Viewer={Viewer}
        headerExtra={headerExtra}
        selection={{ id: current?.id ?? null, select: setSelectedId }}
        summary={<FaceMosaicFooter model={model} selected={current} t={t} />}
        inspector={
          <FaceMosaicInspector
            model={model}
            t={t}
            regions={regions}
            copying={copying}
            onCopy={() => void copy()}
            onEditAll={onEditAll}
            onHighRecall={onHighRecall}
          />
        }
      />
    </StageContext.Provider>
  );
}

export type { StageState };
