// The rotate tool as the shared batch machinery sees it: its commands, texts, request and
// result, and its cards with their own orientation buttons and preview.
import { ArrowRight, FlipHorizontal2, FlipVertical2, RotateCcw, RotateCw, Undo2 } from "lucide-react";
import clsx from "clsx";
import { createContext, useContext, type ReactNode } from "react";
import { Tip } from "../../components/Tip";
import { cancelRotate, listConvertibleImages, onRotateProgress, rotateImages } from "../../commands";
import type { RotateOutcome, RotateRequest } from "../../commands/types";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, formatDimensions } from "../../lib/format";
import { toolTexts, useBatchWorkspace, viewTexts, type BatchTool, type BatchView } from "../shared/batch";
import { FormatBadge } from "../shared/controls";
import { formatLabel } from "../shared/formats";
import { sourceAndOutputFiles, type MenuFile } from "../shared/ItemMenu";
import { WarningMark } from "../shared/WarningMark";
import { BROWSER_ACCEPT, CONVERT_EXTENSIONS, warningsText } from "../convert/state";
import { probePaths } from "../convert/tool";
import {
  CLEARED,
  DEFAULT_OUTPUT,
  DEFAULT_PARAMS,
  UNCHANGED,
  applyResult,
  candidates,
  closing,
  isChanged,
  prepare,
  previewStyle,
  problem,
  requestFor,
  rotateItemOf,
  started,
  turned as turnedBy,
  withTransform,
  type RotateItem,
  type RotateParams,
  type Transform,
} from "./state";

export const ROTATE_TOOL: BatchTool<RotateItem, RotateOutcome, RotateRequest, RotateParams> = {
  texts: toolTexts({
    label: "tool.rotate.label",
    added: "rotate.toast.added",
    emptyFolder: "rotate.toast.emptyFolder",
    desktopOnly: "rotate.error.desktop",
    itemFailed: "rotate.error.failed",
    toastFailed: "rotate.toast.failed",
    toastDone: "rotate.toast.done",
    nothingToRun: "rotate.toast.noneModified",
  }),
  extensions: CONVERT_EXTENSIONS,
  browserAccept: BROWSER_ACCEPT,
  defaults: DEFAULT_PARAMS,
  defaultOutput: DEFAULT_OUTPUT,
  namedBy: ["target"],
  cleared: CLEARED,
  itemOf: (source, t) => rotateItemOf(source, t("rotate.error.unsupported")),
  readPaths: async (paths, t) =>
    (await probePaths(paths, t, "rotate.error.unsupported")).map((item) => ({
      ...item,
      transform: UNCHANGED,
      overwritten: false,
      outputWidth: null,
      outputHeight: null,
    })),
  listFolder: listConvertibleImages,
  request: requestFor,
  applyResult: (item, result, t) => applyResult(item, result, t("rotate.error.failed")),
  send: rotateImages,
  subscribe: onRotateProgress,
  cancel: cancelRotate,
  cancelCommand: "cancel_rotate",
  matchBy: "index",
  candidates,
  prepare: (list) => prepare(list),
  started,
  problem,
  resetItems: (items) => items.map((item) => (isChanged(item) ? withTransform(item, UNCHANGED) : item)),
  closing,
};

export const useRotate = (t: TranslateFn) => useBatchWorkspace(ROTATE_TOOL, t);
export type RotateModel = ReturnType<typeof useRotate>;

// The card buttons reach the list through the workspace.
export interface CardActions {
  change: (id: string, next: (transform: Transform) => Transform) => void;
}
export const RotateActions = createContext<CardActions>({ change: () => {} });

const badgeOf = ({ rotate, flipH, flipV }: Transform, t: TranslateFn): string =>
  [rotate !== 0 ? `${rotate}°` : null, flipH ? t("rotate.badge.flipH") : null, flipV ? t("rotate.badge.flipV") : null]
    .filter(Boolean)
    .join(" · ");

function CardButtons({ item, t, running }: { item: RotateItem; t: TranslateFn; running: boolean }) {
  const { change } = useContext(RotateActions);
  const off = running || item.format === null;
  const button = (label: string, icon: ReactNode, next: (tr: Transform) => Transform, action: string, pressed?: boolean) => (
    <Tip lazy label={t(label)}>
      <button
        type="button"
        className={clsx("icon-button is-small", pressed && "is-pressed")}
        aria-label={t(label)}
        aria-pressed={pressed}
        disabled={off}
        data-action={action}
        onClick={() => change(item.id, next)}
      >
        {icon}
      </button>
    </Tip>
  );
  const { transform } = item;
  return (
    <span className="rotate-card-buttons">
      {button("rotate.action.rotateLeft", <RotateCcw size={14} />, (tr) => turnedBy(tr, -90), "rotate-left")}
      {button("rotate.action.rotateRight", <RotateCw size={14} />, (tr) => turnedBy(tr, 90), "rotate-right")}
      {button("rotate.action.flipH", <FlipHorizontal2 size={14} />, (tr) => ({ ...tr, flipH: !tr.flipH }), "flip-h", transform.flipH)}
      {button("rotate.action.flipV", <FlipVertical2 size={14} />, (tr) => ({ ...tr, flipV: !tr.flipV }), "flip-v", transform.flipV)}
      {isChanged(item) && button("rotate.action.resetCard", <Undo2 size={14} />, () => UNCHANGED, "reset-card")}
    </span>
  );
}

function SizeLine({ item, t }: { item: RotateItem; t: TranslateFn }) {
  if (item.status === "done" && item.bytesOut !== null) {
    return (
      <span className="size-line is-done" data-testid="size-line">
        {formatBytes(item.bytesOut)} · {t(item.overwritten ? "rotate.status.overwritten" : "rotate.status.done")}
      </span>
    );
  }
  if (item.status === "running")
    return (
      <span className="size-line is-running" data-testid="size-line">
        {t("rotate.status.running")}
      </span>
    );
  if (item.status === "skipped")
    return (
      <span className="size-line" data-testid="size-line">
        {t("rotate.status.skipped")}
      </span>
    );
  if (item.status === "error") {
    return (
      <Tip lazy label={item.error ?? ""}>
        <span className="size-line is-error" data-testid="size-line">
          {t("rotate.status.error")}
        </span>
      </Tip>
    );
  }
  return (
    <span className="size-line" data-testid="size-line">
      {formatBytes(item.sizeBytes)}
    </span>
  );
}

function CardMeta({ item }: { item: RotateItem }) {
  const known = item.width > 0 && item.height > 0;
  const quarter = item.transform.rotate % 180 !== 0;
  return (
    <>
      <span className="is-mono">
        {known ? formatDimensions(item.width, item.height) : "—"}
        {quarter && (
          <>
            {" "}
            <ArrowRight size={10} /> {known ? formatDimensions(item.height, item.width) : "—"}
          </>
        )}
      </span>
      <FormatBadge format={item.format} />
    </>
  );
}

export const rotateMenuFiles = (item: RotateItem, t: TranslateFn): MenuFile[] =>
  sourceAndOutputFiles(item, t, "rotate.menu.revealOutput", "rotate.menu.copyOutput");

export const ROTATE_VIEW: BatchView<RotateItem> = {
  texts: viewTexts({
    done: "rotate.status.done",
    skipped: "rotate.skippedHint",
  }),
  SizeLine,
  CardMeta,
  nameMark: (item, t) => <WarningMark text={warningsText(item.warnings, t)} />,
  ThumbOverlay: ({ item, t }) =>
    isChanged(item) ? (
      <span className="rotate-badge" data-testid="transform-badge">
        {badgeOf(item.transform, t)}
      </span>
    ) : null,
  CardExtras: CardButtons,
  cardClass: (item) => (isChanged(item) ? "is-changed" : undefined),
  doneTitle: (item, t) => t(item.overwritten ? "rotate.status.overwritten" : "rotate.status.done"),
  thumbStyle: previewStyle,
  columns: [],
  thumbFallback: (item) => <span className="thumb-fallback">{formatLabel(item.format)}</span>,
  menuFiles: rotateMenuFiles,
  minColumn: 196,
  extrasHeight: 36, // the buttons' row: 4 px above 30-pixel buttons, and the 2-pixel gap
};
