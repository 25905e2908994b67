// The automatic mode's own card parts: the picture framed as the crop will be (the image and
// the planned box together, dimmed outside the box) and the footer's figures of the run.
import type { CSSProperties } from "react";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { formatBytes, formatDecimal } from "../../../lib/format";
import { ProgressBar } from "../../shared/controls";
import { isRunnable } from "../../shared/items";
import { Thumbnail } from "../../shared/Thumbnail";
import { planAutoCrop, type Rect } from "./planner";
import type { AutoItem, AutoParams } from "./tool";

// The picture box of a rail card, less its padding: a wider union fills the width, else the height.
const TILE_ASPECT = 136 / 80;

export interface CardFrame {
  tile: CSSProperties; // the union of image and crop box, sized into the card
  image: CSSProperties; // the image, the crop box and the subject as shares of the union
  box: CSSProperties;
  subject: CSSProperties | null;
}

/** Where the image, the planned crop box and the subject sit in the card's picture; null without a plan. */
export function cardFrame(item: AutoItem, p: AutoParams): CardFrame | null {
  const w = item.width,
    h = item.height;
  const plan = planAutoCrop(w, h, item.detection, p, item.customRect);
  if (!plan) return null;
  const b = plan.box;
  const left = Math.min(0, b.x),
    top = Math.min(0, b.y);
  const uw = Math.max(w, b.x + b.width) - left,
    uh = Math.max(h, b.y + b.height) - top;
  const share = (r: Rect): CSSProperties => ({
    left: `${((r.x - left) / uw) * 100}%`,
    top: `${((r.y - top) / uh) * 100}%`,
    width: `${(r.width / uw) * 100}%`,
    height: `${(r.height / uh) * 100}%`,
  });
  const wide = uw / uh >= TILE_ASPECT;
  return {
    tile: { aspectRatio: `${uw} / ${uh}`, ...(wide ? { width: "100%" } : { height: "100%" }) },
    image: share({ x: 0, y: 0, width: w, height: h }),
    box: share(b),
    subject: item.detection ? share(item.detection.subject) : null,
  };
}

export function AutoCardPicture({ item, params, defer }: { item: AutoItem; params: AutoParams; defer: boolean }) {
  const frame = cardFrame(item, params);
  if (!frame) return <Thumbnail src={item.src} defer={defer} />;
  return (
    <div className="auto-card-picture" data-testid="auto-card-picture">
      <div className="auto-card-tile" style={frame.tile}>
        <div className="auto-card-image" style={frame.image}>
          <Thumbnail src={item.src} defer={defer} imageStyle={{ objectFit: "fill" }} />
        </div>
        {frame.subject && <div className="auto-card-subject" style={frame.subject} />}
        <div className="auto-card-box" style={frame.box} data-testid="auto-card-box" />
      </div>
    </div>
  );
}

export interface FooterFigures {
  done: number;
  runnable: number;
  percent: number;
  bytesIn: number; // over the done items
  bytesOut: number;
  elapsedMs: number;
}

export function footerFigures(items: readonly AutoItem[]): FooterFigures {
  let done = 0,
    failed = 0,
    runnable = 0,
    bytesIn = 0,
    bytesOut = 0,
    elapsedMs = 0;
  for (const item of items) {
    if (!isRunnable(item)) continue;
    runnable += 1;
    if (item.status === "error") failed += 1;
    if (item.status !== "done") continue;
    done += 1;
    bytesIn += item.sizeBytes;
    bytesOut += item.bytesOut ?? 0;
    elapsedMs += item.elapsedMs ?? 0;
  }
  const percent = runnable > 0 ? Math.round(((done + failed) / runnable) * 100) : 0;
  return { done, runnable, percent, bytesIn, bytesOut, elapsedMs };
}

export function AutoFooter({ items, running, t }: { items: readonly AutoItem[]; running: boolean; t: TranslateFn }) {
  const f = footerFigures(items);
  const count = running ? t("crop.running") : f.done > 0 ? `${f.done} / ${f.runnable}` : t("compress.count", { count: items.length });
  return (
    <footer className="summary-bar" data-testid="summary">
      <ProgressBar percent={f.percent} className="summary-progress" />
      <span className="summary-count is-mono">{count}</span>
      {f.done > 0 && (
        <span className="summary-sizes is-mono">
          {formatBytes(f.bytesIn)} → {formatBytes(f.bytesOut)}
          {f.elapsedMs > 0 && ` · ${formatDecimal(f.elapsedMs / 1000, 2, true)}s`}
        </span>
      )}
    </footer>
  );
}
