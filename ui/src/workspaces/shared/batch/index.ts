// The batch workspace machinery in one import: the tool and view descriptions, the hook that
// holds a list and runs it, the screen frame, the three layouts and the parts of a card.
export type { BatchTexts, BatchTool } from "./tool";
export type { BatchView, LayoutProps, ListColumn, ViewTexts } from "./view";
export { useBatchWorkspace, type BatchModel } from "./useBatchWorkspace";
export { BatchScreen, type BatchScreenProps, type ScreenTexts } from "./BatchScreen";
export { useLayoutSwitch, readLayout, type BatchLayout } from "./useLayoutSwitch";
export { CompareLayout } from "./CompareLayout";
export { GridLayout } from "./GridLayout";
export { ListLayout } from "./ListLayout";
export { ItemCard, type ItemCardProps } from "./ItemCard";
export { AddTile } from "./AddTile";
export { BatchItemMenu, BatchListMenu, SizeDelta, SizeLine, StatusMark, columns } from "./parts";
export { useElementWidth } from "./useElementWidth";
