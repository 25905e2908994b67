// The Freeform Cutout: one image encoded once; Smart clicks and a box select the subject, Keep and
// Eraser brushes correct it; the left pane shows the selection tinted over the original, the
// right the cut-out result on a chosen backdrop; export next to the source or copy.
import clsx from "clsx";
import { ImagePlus, Lasso, X } from "lucide-react";
import { useRef, useState } from "react";
import { Spinner } from "../../components/Spinner";
import { Tip } from "../../components/Tip";
import { onRadioGroupKeyDown, radioTabIndex } from "../../components/radioGroup";
import { desktop } from "../../commands";
import { useI18n, type TranslateFn } from "../../i18n/I18nProvider";
import { formatDimensions } from "../../lib/format";
import { DownloadModelButton } from "../../models/ToolModelRow";
import { useToolModel } from "../../models/useToolModel";
import type { WorkspaceProps } from "../contract";
import { DropOverlay } from "../shared/DropOverlay";
import { useImageDrops, usePageDrops } from "../shared/hooks";
import { IntakePanel } from "../shared/IntakePanel";
import { EditingStage, useShownPreview, type StageHandle, type StageReport } from "../shared/stage/EditingStage";
import type { Rect, Size } from "../shared/stage/geometry";
import { LiveStroke, MaskOverlay } from "./MaskOverlay";
import { BrushBar, Toolbar } from "./Toolbar";
import * as S from "./state";
import { useCutout, type CutoutModel } from "./useCutout";
import { useCutoutKeys } from "./useCutoutKeys";
import { useGestures } from "./useGestures";

function Header({ model, t, ready, download }: { model: CutoutModel; t: TranslateFn; ready: boolean; download: () => void }) {
  const { doc, encoding, refining } = model;
  const status = encoding ? t("cutout.status.encoding") : refining ? t("cutout.status.refining") : null;
  return (
    <header className="view-header">
      <Lasso size={16} className="view-header-icon" />
      <h1 className="view-header-title">{t("tool.cutout.label")}</h1>
      {doc ? (
        <>
          <Tip label={doc.path || doc.name}>
            <span className="view-header-meta eraser-name">{doc.name}</span>
          </Tip>
          <span className="view-header-meta is-mono">{formatDimensions(doc.width, doc.height)}</span>
          <span className="view-header-meta eraser-status" data-testid="cutout-status">
            {status ? (
              <>
                <Spinner /> {status}
              </>
            ) : doc.sessionId ? (
              t("cutout.status.ready")
            ) : null}
          </span>
          <div className="view-header-actions">
            <button
              type="button"
              className="button is-small"
              disabled={!S.hasContent(model.present) || encoding}
              onClick={model.clearAll}
              data-action="clear-selection"
            >
              {t("cutout.clearAll")}
            </button>
            <button type="button" className="button is-small" disabled={encoding} onClick={() => void model.open()} data-action="replace">
              <ImagePlus size={14} />
              {t("crop.manual.changeImage")}
            </button>
            <Tip label={t("crop.manual.closeImage")}>
              <button
                type="button"
                className="icon-button"
                aria-label={t("crop.manual.closeImage")}
                disabled={encoding}
                onClick={model.close}
                data-action="clear"
              >
                <X size={15} />
              </button>
            </Tip>
          </div>
        </>
      ) : (
        desktop &&
        !ready && (
          <div className="view-header-actions">
            <DownloadModelButton label={t("models.downloadModel")} onClick={download} />
          </div>
        )
      )}
    </header>
  );
}

// The source seen through the fast mask, until the refined picture replaces it.
const maskStyle = (mask: string) => ({
  WebkitMaskImage: `url(${mask})`,
  WebkitMaskSize: "100% 100%",
  maskImage: `url(${mask})`,
  maskSize: "100% 100%",
});

// The wheel's zoom rate without Control: finer than the eraser's.
const WHEEL_RATE = 0.0032;

const BACKDROP_KEYS = Object.keys(S.BACKDROPS) as S.Backdrop[];
const pct = (v: number, of: number) => `${(100 * v) / Math.max(of, 1)}%`;
const placed = (r: Rect, image: Size) => ({
  left: pct(r.x, image.width),
  top: pct(r.y, image.height),
  width: pct(r.width, image.width),
  height: pct(r.height, image.height),
});
// Once the sharper tile has loaded, the base preview under it is cut away (even-odd: the outline,
// then the tile's rectangle as a hole), so the tile shows alone.
function clipOut(tile: { rect: Rect } | null, image: Size) {
  if (!tile) return undefined;
  const { left, top } = placed(tile.rect, image);
  const right = pct(tile.rect.x + tile.rect.width, image.width);
  const bottom = pct(tile.rect.y + tile.rect.height, image.height);
  const path = `polygon(evenodd, 0 0, 100% 0, 100% 100%, 0 100%, 0 0, ${left} ${top}, ${right} ${top}, ${right} ${bottom}, ${left} ${bottom}, ${left} ${top})`;
  return { clipPath: path, WebkitClipPath: path };
}

export default function CutoutWorkspace({ active, onRequestModelDownload }: WorkspaceProps) {
  const { t } = useI18n();
  const models = useToolModel(S.TOOL_ID, { active, onRequestDownload: onRequestModelDownload });
  const [report, setReport] = useState<StageReport | null>(null);
  const model = useCutout(t, models, report, active);
  const { doc, encoding } = model;
  const stage = useRef<StageHandle>(null);
  const [dragBox, setDragBox] = useState<S.PromptBox | null>(null);
  const [live, setLive] = useState<S.Stroke | null>(null);
  const gestures = useGestures(model, setDragBox, setLive);
  const dragging = useImageDrops(active, encoding, (paths) => paths[0] && void model.openPath(paths[0]));
  const page = usePageDrops(encoding, (files) => files[0] && void model.openBrowserFile(files[0]));
  useCutoutKeys(active, model, stage);
  const smart = model.tool === "ai";
  const brushing = model.tool === "keep" || model.tool === "erase";
  const brushClass = model.tool === "erase" ? "is-erase" : "is-keep";
  const mask = model.refined && !model.stale ? model.refined : model.fastMask;
  // The result pane keeps the fast view until the refined picture has loaded.
  const refined = useShownPreview(model.refined && !model.stale ? model.refined : null);
  const backdrop = S.BACKDROPS[model.backdrop];
  const mirror = useRef<HTMLDivElement | null>(null);
  const resultPane = useRef<HTMLDivElement | null>(null);
  const resultBrush = useRef<HTMLDivElement | null>(null);
  const fit = report?.fit ?? 1;
  const [loadedTile, setLoadedTile] = useState<string | null>(null);
  const tileShown = !!model.tile && loadedTile === model.tile.url;
  const layerBox = doc
    ? { width: doc.width * fit, height: doc.height * fit, marginLeft: (-doc.width * fit) / 2, marginTop: (-doc.height * fit) / 2 }
    : undefined;
  return (
    <section
      className="workspace workspace-eraser workspace-cutout"
      data-tool="cutout"
      hidden={!active}
      data-hover-requests={model.hoverSent.count}
      data-hover-at={model.hoverSent.at}
      {...page.handlers}
    >
      <Header model={model} t={t} ready={models.ready} download={models.download} />
      {doc ? (
        <div className="eraser-main">
          <Toolbar model={model} t={t} ready={models.ready} download={models.download} stage={stage} percent={report?.percent ?? 100} />
          <div className="cutout-panes">
            <EditingStage
              ref={stage}
              active={active}
              image={doc}
              src={doc.src}
              resetKey={doc.sessionId ?? doc.src}
              panTool={model.tool === "pan"}
              paintable={!encoding && model.tool !== "pan"}
              cursor={brushing ? { radius: model.radius, className: brushClass } : null}
              strokes={gestures}
              onReport={setReport}
              onHover={model.hover}
              secondaryButton
              mirror={mirror}
              companion={resultPane}
              companionCursor={resultBrush}
              bounded
              wheelRate={WHEEL_RATE}
              className="cutout-pane"
              overlay={
                <MaskOverlay
                  image={doc}
                  mask={model.hasSelection ? mask : null}
                  hover={model.hoverMask}
                  smart={smart}
                  points={model.present.region.points}
                  box={model.present.region.bbox}
                  dragBox={dragBox}
                  live={live}
                  onRemovePoint={(i) => model.edit(S.withoutPoint(model.present, i))}
                  t={t}
                />
              }
            >
              <span className="eraser-badge">{t("cutout.pane.original")}</span>
              {encoding && (
                <div className="eraser-busy">
                  <Spinner /> {t("cutout.status.encoding")}
                </div>
              )}
              {brushing && <BrushBar model={model} t={t} />}
            </EditingStage>
            <div
              ref={resultPane}
              className={clsx("cutout-result", !backdrop && "is-checker")}
              style={backdrop ? { background: backdrop } : undefined}
              data-testid="cutout-result"
            >
              <span className="eraser-badge">
                {t("cutout.pane.result")} {model.refining && <Spinner />}
              </span>
              <div ref={mirror} className="editing-stage-layer" style={layerBox}>
                {model.hasSelection && mask && (
                  <img
                    key={refined ? "refined" : "fast"}
                    src={refined ?? doc.src}
                    alt=""
                    className="editing-stage-image"
                    style={refined ? clipOut(tileShown ? model.tile : null, doc) : maskStyle(model.fastMask ?? mask)}
                    data-testid={refined ? "cutout-refined" : "cutout-fast"}
                  />
                )}
                {model.hasSelection && refined && model.tile && (
                  <img
                    key={model.tile.url}
                    src={model.tile.url}
                    alt=""
                    className="cutout-tile"
                    style={placed(model.tile.rect, doc)}
                    onLoad={() => setLoadedTile(model.tile?.url ?? null)}
                    data-testid="cutout-tile"
                  />
                )}
                <div className="cutout-overlay">
                  <LiveStroke image={doc} stroke={live} />
                </div>
              </div>
              {brushing && <div ref={resultBrush} className={clsx("editing-stage-brush", brushClass)} aria-hidden />}
              {!(model.hasSelection && mask) && !encoding && (
                <p className="cutout-result-hint">
                  {t(model.nothingSelected ? "cutout.result.nothingSelected" : "cutout.result.emptyHint")}
                </p>
              )}
              <div className="cutout-backdrops" role="radiogroup" onKeyDown={(event) => onRadioGroupKeyDown(event)}>
                {BACKDROP_KEYS.map((b, i) => (
                  <Tip key={b} label={t(`cutout.backdrop.${b}`)}>
                    <button
                      type="button"
                      role="radio"
                      aria-checked={model.backdrop === b}
                      tabIndex={radioTabIndex(i, BACKDROP_KEYS.indexOf(model.backdrop), () => true)}
                      className={clsx("cutout-swatch", `is-${b}`, model.backdrop === b && "is-selected")}
                      aria-label={t(`cutout.backdrop.${b}`)}
                      onClick={() => model.setBackdrop(b)}
                    />
                  </Tip>
                ))}
              </div>
            </div>
          </div>
        </div>
      ) : (
        <IntakePanel
          icon={Lasso}
          title={t("cutout.empty.title")}
          hint={t("cutout.empty.description")}
          filesLabel={t("cutout.empty.pick")}
          formats={t("cutout.empty.formats")}
          desktopHint={t("cutout.error.desktop")}
          busy={encoding}
          onFiles={() => void model.open()}
        />
      )}
      <DropOverlay visible={dragging || page.dragging} title={t("drop.release")} formats={t("cutout.empty.formats")} />
    </section>
  );
}
