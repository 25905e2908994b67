// The batch workspace machinery in one import: the tool and view descriptions, the hook that
// holds a list and runs it, the screen frame, the layouts and the parts of a card.
//
// A tool gives, once at module level, a `BatchTool` (texts, commands, request, result) and a
// `BatchView` (card lines, list columns, item menu); its workspace is then
//
//   const model = useBatchWorkspace(TOOL, t);
//   <BatchScreen toolId="rotate" icon={RotateCw} active={active} t={t} model={model} view={VIEW}
//     texts={TEXTS} layouts={["grid", "list"]} layoutKey="velmora-rotate-layout"
//     summary={<SummaryBar summary={summarize(model.items)} t={t} />}
//     inspector={<RotateInspector model={model} t={t} />} />
//
// with TEXTS = screenTexts({ title, hint, formats, desktopOnly }) naming only the tool's own keys
// (toolTexts and viewTexts likewise for the tool's and the view's), and its inspector reads
// `model.params` and calls `model.setParams({ ... })`. The compress
// workspace (../../compress) is the worked example.
export type { BatchTexts, BatchTool } from "./tool";
export type { BatchView, LayoutProps, ListColumn, ViewTexts } from "./view";
export { useBatchWorkspace, type BatchModel } from "./useBatchWorkspace";
export { BatchScreen, type BatchScreenProps, type ScreenTexts } from "./BatchScreen";
export { useLayoutSwitch, readLayout, type BatchLayout } from "./useLayoutSwitch";
export { CompareLayout } from "./CompareLayout";
export { GridLayout } from "./GridLayout";
export { ListLayout } from "./ListLayout";
export { SidebarLayout } from "./SidebarLayout";
export { ItemCard, type ItemCardProps } from "./ItemCard";
export { AddTile } from "./AddTile";
export { BatchItemMenu, BatchListMenu, SizeDelta, SizeLine, StatusMark, UnreadableNote, columns } from "./parts";
export { useElementWidth } from "./useElementWidth";
export { summarize, type Summary } from "./summary";
export { SummaryBar, type SummaryTexts } from "./SummaryBar";
export { ModelBatchSummary, type ModelSummaryItem } from "./ModelSummary";
export { FolderRow, SaveSection, RunFooter, type SaveModel } from "./SaveSection";
export { phaseReports } from "./phases";
export { screenTexts, toolTexts, viewTexts } from "./texts";
