// What a batch tool tells the shared layouts about showing its item: the card's lines, the list's
// columns, the item menu's files and the keys of the texts they show.
import type { CSSProperties, ReactNode } from "react";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import type { MenuAction, MenuFile } from "../ItemMenu";
import type { AnyItem } from "../items";

/** Message keys of the texts on cards, rows and tiles. */
export interface ViewTexts {
  add: string; // the add tile: "Add images"
  removeFromList: string; // the remove button's label, with {name}
  removeTooltip: string; // and its tooltip
  done: string; // the done mark's title
  skipped?: string; // the skipped mark's title, for a tool whose items can be set aside
  nameColumn: string; // the list's first column
  copiedImage?: string; // the item menu's success toast after copying an image, for a tool that shows one
}

/** One column of the list layout after the name (with the thumbnail) and before the remove button. */
export interface ListColumn<I extends AnyItem> {
  id: string; // the cell's data-cell
  header: string; // message key
  width: string; // its share of the row, a CSS grid track ("1fr", "80px")
  mono?: boolean; // figures in the monospaced font
  // Describes the source file: shown for a file unreadable at intake too. Every other column of
  // such a row reads "—", since no run ever takes it.
  source?: boolean;
  cell: (item: I, t: TranslateFn) => ReactNode;
}

/**
 * How one tool's items are drawn, given once at module level (the layouts' cards are memoised on
 * it). `SizeLine` is the card's last line (sizes, saving or status); `CardMeta`, the grid card's
 * middle line, defaults to the pixel size and the format badge. The thumbnail shows
 * `thumbSrc` (default: the source), or `thumbFallback` where the web view cannot draw it;
 * `nameMark` stands after the name on cards and rows (a warning mark).
 */
export interface BatchView<I extends AnyItem> {
  texts: ViewTexts;
  SizeLine: (props: { item: I; t: TranslateFn }) => ReactNode;
  GridSizeLine?: (props: { item: I; t: TranslateFn }) => ReactNode; // the grid card's, by default `SizeLine`
  CardMeta?: (props: { item: I; t: TranslateFn }) => ReactNode;
  columns: readonly ListColumn<I>[];
  menuFiles: (item: I, t: TranslateFn) => MenuFile[];
  thumbSrc?: (item: I) => string;
  thumbFallback?: (item: I) => ReactNode;
  // A card's whole picture in place of the thumbnail (a preview framed as the tool will cut it).
  CardPicture?: (props: { item: I; defer: boolean }) => ReactNode;
  // Drawn over a card's or a list row's thumbnail (a live preview of the tool's effect), per variant.
  thumbOverlay?: (item: I, variant: "rail" | "grid" | "list") => ReactNode;
  nameMark?: (item: I, t: TranslateFn) => ReactNode;
  // How the picture is drawn in its box (a preview of a turn before it is written).
  thumbStyle?: (item: I) => CSSProperties | undefined;
  // Whether the item is at work, which frames its picture (by default: while it runs).
  working?: (item: I) => boolean;
  // The status mark's spinner title, for a tool that also spins it before a run (by default: none).
  spinnerTitle?: (item: I, t: TranslateFn) => string | undefined;
  // Over the picture, beside the status mark (a badge of pending changes).
  ThumbOverlay?: (props: { item: I; t: TranslateFn }) => ReactNode;
  // Below the grid card's size line (the card's own buttons).
  CardExtras?: (props: { item: I; t: TranslateFn; running: boolean }) => ReactNode;
  cardClass?: (item: I) => string | undefined;
  doneTitle?: (item: I, t: TranslateFn) => string; // by default texts.done
  minColumn?: number; // the grid's narrowest column in pixels (152)
  railWidth?: number; // the compare rail's card width in pixels (148)
  extrasHeight?: number; // what CardExtras adds to a grid card's height, in pixels
}

/** The props every shared layout takes. */
export interface LayoutProps<I extends AnyItem> {
  items: readonly I[];
  view: BatchView<I>;
  t: TranslateFn;
  running: boolean;
  onRemove: (id: string) => void;
  onAdd: () => void;
  menuActions?: (item: I) => MenuAction[]; // a tool's own entries of the item menu
  onOpen?: (id: string) => void; // choosing a card or row opens it in the tool's viewer
  // Given where a click selects a card or row; `onOpen` is then a double click.
  selectedId?: string | null;
  onSelect?: (id: string) => void;
}

/** Whether a tool's item is at work: its own rule, else while it runs. */
export const isWorking = <I extends AnyItem>(view: BatchView<I>, item: I): boolean =>
  view.working ? view.working(item) : item.status === "running";

/** What a list cell shows: a file unreadable at intake never ran, so only its source columns say anything. */
export const cellOf = <I extends AnyItem>(column: ListColumn<I>, item: I, t: TranslateFn): ReactNode =>
  item.unreadable && !column.source ? "—" : column.cell(item, t);
