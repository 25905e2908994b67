// The split tool as the shared batch machinery sees it: its commands, texts, intake through the
// probe, request and result, and its cards and rows, each with the live plan of its image.
import { createContext, useContext } from "react";
import { Tip } from "../../components/Tip";
import { cancelSplit, desktop, listConvertibleImages, onSplitProgress, splitImages } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { formatBytes, formatDimensions } from "../../lib/format";
import { toolTexts, useBatchWorkspace, viewTexts, type BatchTool, type BatchView } from "../shared/batch";
import { formatLabel } from "../shared/formats";
import type { MenuFile } from "../shared/ItemMenu";
import { WarningMark } from "../shared/WarningMark";
import { BROWSER_ACCEPT, convertItemOf, warningsText } from "../convert/state";
import { probePaths } from "../convert/tool";
import { CutLines } from "./CutOverlay";
import { tileSizeText, type SplitPlan } from "./plan";
import {
  CLEARED,
  DEFAULT_OUTPUT,
  DEFAULT_PARAMS,
  SPLIT_EXTENSIONS,
  applyResult,
  candidates,
  closing,
  planOf,
  problem,
  requestFor,
  tileFormat,
  type SplitItem,
  type SplitOutcome,
  type SplitParams,
  type SplitRequest,
} from "./state";

const withSplitFields = (item: ReturnType<typeof convertItemOf>): SplitItem => ({
  ...item,
  outputDir: null,
  firstOutput: null,
  outputs: [],
  rows: null,
  cols: null,
  tileCount: null,
});

export const SPLIT_TOOL: BatchTool<SplitItem, SplitOutcome, SplitRequest, SplitParams> = {
  addedOnlyWhenNew: true,
  texts: toolTexts({
    label: "tool.split.label",
    added: "split.toast.added",
    emptyFolder: "split.toast.emptyFolder",
    desktopOnly: "split.error.desktop",
    itemFailed: "split.error.failed",
    toastFailed: "split.toast.failed",
    toastDone: "split.toast.done",
  }),
  extensions: SPLIT_EXTENSIONS,
  browserAccept: BROWSER_ACCEPT,
  defaults: DEFAULT_PARAMS,
  defaultOutput: DEFAULT_OUTPUT,
  cleared: CLEARED,
  itemOf: (source, t) => withSplitFields(convertItemOf(source, t("split.error.unsupported"))),
  readPaths: async (paths, t) => (await probePaths(paths, t, "split.error.unsupported")).map(withSplitFields),
  listFolder: listConvertibleImages,
  request: requestFor,
  applyResult: (item, result, t) => applyResult(item, result, t("split.error.failed")),
  send: splitImages,
  subscribe: onSplitProgress,
  cancel: cancelSplit,
  cancelCommand: "cancel_split",
  matchBy: "index",
  candidates,
  problem,
  closing: (counts, _aside, _params, outcomes) => closing(counts, outcomes),
};

export const useSplit = (t: TranslateFn) => useBatchWorkspace(SPLIT_TOOL, t);
export type SplitModel = ReturnType<typeof useSplit>;

// The settings reach the cards, rows and overlays, which draw each image's plan from them.
export const SplitParamsContext = createContext<SplitParams>(DEFAULT_PARAMS);
const usePlan = (item: SplitItem): SplitPlan => planOf(item, useContext(SplitParamsContext));

const planText = (plan: SplitPlan, t: TranslateFn): string =>
  `${plan.rows}×${plan.cols} · ${t("split.status.done", { count: plan.tileCount })}`;

/**
 * What an image gave, or why it cannot be split, in one line of status words; a pending image
 * shows its plan (`ready`: the word "Ready" instead, where the plan has a column of its own).
 */
export function SplitStatus({ item, t, ready }: { item: SplitItem; t: TranslateFn; ready?: boolean }) {
  const plan = usePlan(item);
  if (item.status === "done") {
    return (
      <span className="size-line is-done" data-testid="size-line">
        {t("split.status.done", { count: item.tileCount ?? 0 })}
      </span>
    );
  }
  if (item.status === "running")
    return (
      <span className="size-line is-running" data-testid="size-line">
        {t("split.status.running")}
      </span>
    );
  if (item.status === "error") {
    return (
      <Tip lazy label={item.error ?? ""}>
        <span className="size-line is-error" data-testid="size-line">
          {t("split.status.error")}
        </span>
      </Tip>
    );
  }
  if (!plan.valid && plan.error) {
    return (
      <span className="size-line is-error" data-testid="size-line">
        {t(`split.error.${plan.error}`)}
      </span>
    );
  }
  return (
    <span className="size-line" data-testid="size-line">
      {!ready && plan.tileCount > 0 ? planText(plan, t) : t("split.status.pending")}
    </span>
  );
}

// The back end names no colour for flattened transparency: it is the background of the run, which
// is the current one, since a change of settings throws results away.
function SplitWarnings({ item, t }: { item: SplitItem; t: TranslateFn }) {
  const { background } = useContext(SplitParamsContext);
  const warnings = item.warnings.map((w) => (w.code === "alphaFlattened" && !w.detail ? { ...w, detail: background } : w));
  return <WarningMark text={warningsText(warnings, t)} />;
}

function CardCuts({ item }: { item: SplitItem }) {
  const plan = usePlan(item);
  return <CutLines plan={plan} width={item.width} height={item.height} small fit="meet" />;
}

function PlanCell({ item, t }: { item: SplitItem; t: TranslateFn }) {
  const plan = usePlan(item);
  if (!plan.valid) return <span className="is-error">{plan.error ? t(`split.error.${plan.error}`) : "—"}</span>;
  return <>{planText(plan, t)}</>;
}

function TileSizeCell({ item }: { item: SplitItem }) {
  return <>{tileSizeText(usePlan(item))}</>;
}

function OutputCell({ item }: { item: SplitItem }) {
  const params = useContext(SplitParamsContext);
  if (item.format === null) return <>—</>;
  const label = formatLabel(tileFormat(item, params));
  return <>{item.status === "done" && item.bytesOut !== null ? `${label} · ${formatBytes(item.bytesOut)}` : label}</>;
}

export function splitMenuFiles(item: SplitItem, t: TranslateFn): MenuFile[] {
  const source = desktop && item.path ? item.path : null;
  return [
    { revealLabel: t("compress.menu.revealOriginal"), copyLabel: t("compress.menu.copyOriginal"), path: source },
    { revealLabel: t("split.menu.revealOutput"), path: source && (item.firstOutput || item.outputDir || source) },
  ];
}

export const SPLIT_VIEW: BatchView<SplitItem> = {
  texts: viewTexts({ done: "split.status.doneTitle", nameColumn: "split.list.name" }),
  SizeLine: SplitStatus,
  nameMark: (item, t) => <SplitWarnings item={item} t={t} />,
  thumbStyle: () => ({ objectFit: "contain" }),
  thumbOverlay: (item) => <CardCuts item={item} />,
  columns: [
    {
      id: "source",
      header: "split.list.source",
      width: "1.2fr",
      mono: true,
      cell: (item) => (item.width > 0 && item.height > 0 ? formatDimensions(item.width, item.height) : "—"),
    },
    { id: "plan", header: "split.list.plan", width: "1.4fr", cell: (item, t) => <PlanCell item={item} t={t} /> },
    { id: "tileSize", header: "split.list.tileSize", width: "1.2fr", mono: true, cell: (item) => <TileSizeCell item={item} /> },
    { id: "output", header: "split.list.output", width: "1fr", mono: true, cell: (item) => <OutputCell item={item} /> },
    { id: "status", header: "split.list.status", width: "1fr", cell: (item, t) => <SplitStatus item={item} t={t} ready /> },
  ],
  thumbFallback: (item) => <span className="thumb-fallback">{formatLabel(item.format)}</span>,
  menuFiles: splitMenuFiles,
  minColumn: 168,
};
