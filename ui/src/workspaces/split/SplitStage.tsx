// The stage: the selected image fitted into its frame with every cut line and tile number over
// it, and below it the pixel size and what the plan gives (or why it cannot split).
import { useContext } from "react";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatDimensions } from "../../lib/format";
import { BatchItemMenu } from "../shared/batch";
import { revealFile } from "../shared/ItemMenu";
import { useElementSize } from "../shared/useElementSize";
import { CutLines, TileLabels } from "./CutOverlay";
import { tileSizeText, type SplitPlan } from "./plan";
import { planOf, type SplitItem } from "./state";
import { SPLIT_VIEW, SplitParamsContext } from "./tool";

function PlanLine({ plan, t }: { plan: SplitPlan; t: TranslateFn }) {
  if (!plan.valid)
    return plan.error ? (
      <span className="is-error" data-testid="stage-plan">
        {t(`split.error.${plan.error}`)}
      </span>
    ) : null;
  if (plan.tileCount === 1) return <span data-testid="stage-plan">{t("split.stage.singleTileNote")}</span>;
  return (
    <span data-testid="stage-plan">
      {t("split.stage.tileSummary", { rows: plan.rows, cols: plan.cols, count: plan.tileCount, size: tileSizeText(plan) })}
    </span>
  );
}

export function SplitStage({ item, t }: { item: SplitItem; t: TranslateFn }) {
  const params = useContext(SplitParamsContext);
  const [frame, room] = useElementSize<HTMLDivElement>();
  const plan = planOf(item, params);
  const W = item.width,
    H = item.height;
  const scale = W > 0 && H > 0 && room.width > 0 && room.height > 0 ? Math.min(room.width / W, room.height / H) : 0;
  const drawn = { w: Math.max(1, Math.floor(W * scale)), h: Math.max(1, Math.floor(H * scale)) };
  const output = item.firstOutput || item.outputDir || item.path;

  return (
    <BatchItemMenu item={item} view={SPLIT_VIEW} t={t}>
      <div className="split-stage" data-testid="split-stage">
        <div ref={frame} className="split-stage-frame">
          {scale > 0 && (
            <div className="split-stage-picture checkerboard" style={{ width: drawn.w, height: drawn.h }}>
              <img src={item.src} alt="" draggable={false} decoding="async" />
              <CutLines plan={plan} width={W} height={H} small={false} fit="none" />
              <TileLabels plan={plan} scale={drawn.w / W} />
              {item.status === "running" && <span className="processing-overlay" aria-hidden="true" />}
            </div>
          )}
        </div>
        <div className="split-stage-info" data-testid="stage-info">
          <span className="is-mono">{W > 0 && H > 0 ? formatDimensions(W, H) : "—"}</span>
          <PlanLine plan={plan} t={t} />
          {item.status === "error" && (
            <span className="is-error" data-testid="stage-error">
              {item.error}
            </span>
          )}
          {item.status === "done" && output && (
            <button
              type="button"
              className="link-button"
              data-action="reveal-output"
              onClick={() => revealFile(output, t("toast.openFailed"))}
            >
              {t("split.stage.revealOutput")}
            </button>
          )}
        </div>
      </div>
    </BatchItemMenu>
  );
}
