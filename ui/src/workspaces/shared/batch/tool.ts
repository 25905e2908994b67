// What a batch tool tells the shared list, intake and run machinery about itself: its item,
// its parameters, its request and outcome, its commands and the keys of its texts.
import type { Unlisten } from "../../../commands/bridge";
import type { BatchItem } from "../../../commands/types";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import type { BatchCounts, ClosingToast, ItemProgress, ItemResult, Report } from "../batchRun";
import type { AnyItem, ItemSource } from "../items";
import type { OutputProblem, OutputSettings } from "../naming";

/** Message keys of the texts the shared machinery shows on a tool's behalf. */
export interface BatchTexts {
  label: string; // the tool's name, the reset toast's description ("tool.compress.label")
  mode?: string; // a mode of the tool, after its name in that description ("crop.mode.auto")
  added: string; // "Added {count} images"
  emptyFolder: string; // a chosen folder holds nothing the tool reads
  desktopOnly: string; // folder picking in the browser preview
  itemFailed: string; // an item failed without a text of its own
  toastFailed: string; // closing toast: "{count} files failed"
  toastDone: string; // closing toast: "Compressed {count} images"
  noFolder: string; // custom save mode without a chosen folder
  suffixRequired: string; // saving next to the source without a suffix
  allAside?: string; // `prepare` set every candidate aside: "All {count} images are …"
  nothingToRun?: string; // `prepare` left nothing to send and set nothing aside
}

/**
 * One batch tool, given once at module level to `useBatchWorkspace`.
 * I: the tool's item (an `ImageItem` with its own fields); O: the outcome of one item in the
 * command's answer; R: one request of the batch command; P: the tool's own parameters.
 */
export interface BatchTool<I extends AnyItem, O, R, P extends object> {
  texts: BatchTexts;
  extensions: readonly string[]; // the file picker's filter
  browserAccept: string; // the browser preview's file input
  defaults: P; // the parameters at start and after a reset
  defaultOutput: Omit<OutputSettings, "outputDir">;
  // Parameters the output names depend on (a target format): changing one forgets the
  // remembered output paths, so the next run writes new files. Others rewrite the same files.
  namedBy?: readonly (keyof P)[];
  // Parameters whose change leaves finished items as they are (how the outline saves, not what
  // it draws); with `outputKeepsResults` the output settings do the same.
  keptBy?: readonly (keyof P)[];
  outputKeepsResults?: boolean;
  // Fields of the tool's own results, cleared with the shared ones when results are thrown away.
  cleared?: Partial<I>;
  // Items a change of settings leaves as they are (those still being read).
  keepsOnChange?: (item: I) => boolean;

  // Intake. `itemOf` makes an item of a read file or a folder entry (with the tool's format word,
  // and its own "unsupported" error when it cannot read it).
  itemOf(source: ItemSource, t: TranslateFn): I;
  // Picked and dropped paths; by default read one after another by the shared reader.
  readPaths?(paths: readonly string[], t: TranslateFn): Promise<I[]>;
  // A chosen folder's images; by default `list_images`.
  listFolder?(dir: string): Promise<ItemSource[]>;
  // No toast counts what came in; only when nothing new was listed does `emptyFolder` say so
  // (by default every intake toasts `added`).
  quietIntake?: boolean;
  // The `added` toast only when something new was listed (by default also "Added 0" when every
  // offered file was listed already).
  addedOnlyWhenNew?: boolean;

  // The run. Reports are matched to items by `input` or by `index` in the list sent.
  request(item: I, params: P, output: OutputSettings): R;
  applyResult(item: I, result: ItemResult<O>, t: TranslateFn): I;
  send(requests: R[]): Promise<BatchItem<O>[]>;
  subscribe(handler: (report: Report<O>) => void): Unlisten;
  // Model-driven batches run their items one after another and report each start: only the
  // first item is marked running at once, the others on their own report (`phaseReports`).
  phased?: boolean;
  cancel(): Promise<unknown>;
  cancelCommand: string; // named in the log when cancelling fails
  matchBy: "input" | "index";
  // The items a press of the run button takes; by default the runnable ones not done, else all.
  candidates?(items: readonly I[], params: P): I[];
  // Sets some candidates aside before sending (convert skips same-format images): `aside` are
  // the changed items, put into the list as they are; the others in `run` are sent.
  prepare?(candidates: I[], params: P, t: TranslateFn): { run: I[]; aside: I[] };
  // An item as it is marked running, and again with each step its tool reports (`progress`);
  // by default status "running" with its error cleared.
  started?(item: I, progress?: ItemProgress): I;
  // In a phased run, how the items after the first look until their own report; by default as
  // they were.
  waiting?(item: I): I;
  // Why these settings cannot run; by default the shared rule (folder chosen, suffix present).
  problem?(output: OutputSettings, params: P): OutputProblem | null;
  // What a reset does to the items besides throwing their results away (rotate's orientations).
  resetItems?(items: readonly I[]): I[];
  // A reset also forgets the chosen output folder (by default it stays).
  resetClearsFolder?: boolean;
  // A reset keeps the save mode, and confirms itself with no toast (by default the mode goes back
  // to the tool's default and a toast says so).
  resetKeepsSaveMode?: boolean;
  resetSilently?: boolean;
  // The closing toast; by default cancelled, then failed, then done (`closingToast`). `outcomes`
  // are those of the items done in this run.
  closing?(counts: BatchCounts, aside: number, params: P, outcomes: readonly O[]): ClosingToast;
}
