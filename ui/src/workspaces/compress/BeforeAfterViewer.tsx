// The source and its compressed output drawn over each other at one fitted size, split by a
// divider: the source left of it, the output right of it.
import { AnimatePresence, motion, useReducedMotion } from "motion/react";
import { useEffect, useRef, useState, type PointerEvent } from "react";
import { Tip } from "../../components/Tip";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { clamp, formatBytes } from "../../lib/format";
import { CompareDivider } from "../shared/CompareDivider";
import { BatchItemMenu, SizeDelta, UnreadableNote } from "../shared/batch";
import type { CompressItem } from "./state";
import { COMPRESS_VIEW } from "./tool";

export function BeforeAfterViewer({ item, t }: { item: CompressItem; t: TranslateFn }) {
  const reduced = useReducedMotion();
  const stage = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState(50);
  useEffect(() => setPosition(50), [item.id]);
  const output = item.status === "done" && item.outputSrc ? item.outputSrc : null;

  const follow = (event: PointerEvent<HTMLDivElement>) => {
    const box = stage.current?.getBoundingClientRect();
    if (!box || box.width === 0) return;
    setPosition(clamp(((event.clientX - box.left) / box.width) * 100, 0, 100));
  };

  return (
    <BatchItemMenu item={item} view={COMPRESS_VIEW} t={t}>
      <div className="compare-viewer" data-testid="compare-viewer">
        <div
          ref={stage}
          className="compare-stage checkerboard"
          onPointerDown={
            output
              ? (event) => {
                  if (event.button !== 0) return;
                  event.currentTarget.setPointerCapture(event.pointerId);
                  follow(event);
                }
              : undefined
          }
          onPointerMove={output ? (event) => event.currentTarget.hasPointerCapture(event.pointerId) && follow(event) : undefined}
          onDoubleClick={output ? () => setPosition(50) : undefined}
        >
          <AnimatePresence initial={false}>
            <motion.div
              key={item.id}
              className="compare-layer"
              initial={{ opacity: 0, scale: reduced ? 1 : 0.985 }}
              animate={{ opacity: 1, scale: 1 }}
              exit={{ opacity: 0 }}
              transition={{ duration: reduced ? 0.12 : 0.2 }}
            >
              <img className="compare-image" src={item.src} alt="" draggable={false} decoding="async" />
              {output && (
                <img
                  className="compare-image is-output"
                  src={output}
                  alt=""
                  draggable={false}
                  decoding="async"
                  style={{ clipPath: `inset(0 0 0 ${position}%)` }}
                />
              )}
            </motion.div>
          </AnimatePresence>
          {output && <CompareDivider position={position} label={t("compress.compare.handle")} onMove={setPosition} />}
          <span className="compare-label is-left">
            {t("compress.compare.original")} · {formatBytes(item.sizeBytes)}
          </span>
          <span className="compare-label is-right">
            {t("compress.compare.compressed")} · {output && item.bytesOut !== null ? formatBytes(item.bytesOut) : "—"}
            {output && item.bytesOut !== null && (
              <>
                {" "}
                <SizeDelta before={item.sizeBytes} after={item.bytesOut} t={t} />
              </>
            )}
          </span>
        </div>
        <div className="compare-foot" data-testid="compare-foot">
          {output ? (
            t("compress.compare.hint")
          ) : item.status === "running" ? (
            t("compress.status.running")
          ) : item.unreadable ? (
            <UnreadableNote reason={item.unreadable} t={t} />
          ) : item.status === "error" ? (
            <Tip label={item.error ?? ""}>
              <span className="is-error">{t("compress.status.error")}</span>
            </Tip>
          ) : (
            t("compress.compare.pendingHint")
          )}
        </div>
      </div>
    </BatchItemMenu>
  );
}
