// The texts every batch workspace shares: a tool names only the keys that are its own and
// takes the list's common words (add, clear, choose, the layouts, the save checks) from here.
import type { ScreenTexts } from "./BatchScreen";
import type { BatchTexts } from "./tool";
import type { ViewTexts } from "./view";

type Own<T, K extends keyof T> = Omit<T, K> & Partial<Pick<T, K>>;

const SCREEN = {
  count: "compress.count",
  add: "compress.add",
  addFolder: "compress.addFolder",
  clearList: "compress.clearList",
  pickFiles: "compress.picker.files",
  pickFolder: "compress.picker.folder",
} as const;
const LAYOUTS: ScreenTexts["layouts"] = {
  compare: "compress.layout.compare",
  grid: "compress.layout.grid",
  list: "compress.layout.list",
};

/** The frame's texts: the tool's title, hint, formats and desktop note, with the shared rest. */
export const screenTexts = (own: Own<ScreenTexts, keyof typeof SCREEN | "layouts">): ScreenTexts => ({
  ...SCREEN,
  ...own,
  layouts: { ...LAYOUTS, ...own.layouts },
});

const TOOL = { noFolder: "compress.panel.noFolder", suffixRequired: "compress.panel.suffixHint" } as const;

/** The run's texts: the tool's toasts and errors, with the shared save checks. */
export const toolTexts = (own: Own<BatchTexts, keyof typeof TOOL>): BatchTexts => ({ ...TOOL, ...own });

const VIEW = {
  add: "compress.add",
  removeFromList: "compress.removeFromList",
  removeTooltip: "compress.removeTooltip",
  done: "compress.status.done",
  nameColumn: "compress.col.name",
} as const;

/** The cards' and rows' texts: the tool's own, with the shared add tile, remove button and name column. */
export const viewTexts = (own: Partial<ViewTexts> = {}): ViewTexts => ({ ...VIEW, ...own });
