// How files come into a batch workspace's list: picked or dropped paths read one after
// another, the browser preview's own files, and whole folders; refused while a run is going on.
import { useCallback, type Dispatch, type SetStateAction } from "react";
import { desktop, errorText, listImages } from "../../../commands";
import type { TranslateFn } from "../../../i18n/I18nProvider";
import { notify } from "../../../shell/toast";
import { announceAdded, readEach, readPaths, ADDED_TOAST_MS } from "../addItems";
import { loadBrowserFile, pickBrowserFiles } from "../browserFiles";
import { pickFolder, pickImages } from "../intake";
import { mergeItems, type AnyItem } from "../items";
import { inPathOrder, markUnreadable, unreadablePaths, unsizedPaths } from "../unreadable";
import { baseName } from "../../../lib/paths";
import type { BatchTool } from "./tool";
import type { Live } from "./useBatchWorkspace";

/** The intake actions of `useBatchWorkspace`; `openFailed` is its toast for a failed dialog. */
export function useBatchIntake<I extends AnyItem, P extends object>(
  tool: BatchTool<I, unknown, unknown, P>,
  t: TranslateFn,
  live: Live<I, P>,
  setItems: Dispatch<SetStateAction<I[]>>,
  setLoading: (on: boolean) => void,
) {
  const { texts } = tool;
  const append = useCallback(
    (incoming: I[]) => {
      const { items: next, appended } = mergeItems(live.current.items, incoming);
      live.current.items = next;
      // Merged into the list as it is when the new items land: a background answer (a detection)
      // may be waiting to change it, and a list read earlier would undo that answer.
      setItems((list) => {
        const merged = mergeItems(list, incoming).items;
        live.current.items = merged;
        return merged;
      });
      const offered = tool.addedOnlyWhenNew ? appended : incoming.length;
      if (!tool.quietIntake) announceAdded(offered, appended, (count) => t(texts.added, { count }));
      else if (appended === 0) notify.info(t(texts.emptyFolder), { duration: ADDED_TOAST_MS });
    },
    [live, setItems, t, texts, tool],
  );

  const openFailed = useCallback((error: unknown) => notify.error(t("toast.openFailed"), { description: errorText(error) }), [t]);

  // Files read one after another while the header shows it; unreadable ones only toast. A reader
  // that fails as a whole (the probe command) toasts too: a drop has nobody else to tell.
  const addRead = useCallback(
    async (count: number, read: () => Promise<I[]>) => {
      if (live.current.running || count === 0) return;
      setLoading(true);
      try {
        append(await read());
      } catch (error) {
        openFailed(error);
      } finally {
        setLoading(false);
      }
    },
    [append, live, openFailed, setLoading],
  );

  // Picked and dropped paths as the tool reads them, by default one after another.
  const readAsTool = useCallback(
    async (paths: string[]): Promise<I[]> => {
      if (paths.length === 0) return [];
      if (tool.readPaths) return tool.readPaths(paths, t);
      const texts = { openError: t("toast.openError"), readError: t("toast.readError"), outsideScope: t("problem.outsideScope") };
      return (await readPaths(paths, texts)).map((image) => tool.itemOf(image, t));
    },
    [t, tool],
  );

  // A file the probe cannot read is listed as such; the rest are read as the tool reads them.
  const addPaths = useCallback(
    (paths: string[]) =>
      addRead(paths.length, async () => {
        const reasons = await unreadablePaths(paths);
        const read = await readAsTool(paths.filter((path) => !reasons.has(path)));
        const unreadable = [...reasons.values()].map((probe) =>
          markUnreadable(tool.itemOf({ ...probe, name: probe.name || baseName(probe.path) }, t), probe.error),
        );
        return inPathOrder(paths, read, unreadable);
      }),
    [addRead, readAsTool, t, tool],
  );

  // The browser preview's own files: listed, never run.
  const addBrowserFiles = useCallback(
    (files: File[]) =>
      addRead(files.length, async () =>
        (
          await readEach(
            files,
            (file) => loadBrowserFile(file, t("toast.readError")),
            (file) => file.name,
            t("toast.openError"),
          )
        ).map((image) => tool.itemOf(image, t)),
      ),
    [addRead, t, tool],
  );

  const pickFiles = useCallback(async () => {
    if (live.current.running || live.current.loading) return;
    if (!desktop) {
      await addBrowserFiles(await pickBrowserFiles(tool.browserAccept));
      return;
    }
    try {
      const paths = await pickImages({ title: t("dialog.openTitle"), filterName: t("dialog.imageFilter"), extensions: tool.extensions });
      await addPaths(paths);
    } catch (error) {
      openFailed(error);
    }
  }, [addPaths, addBrowserFiles, live, openFailed, t, tool]);

  const addFolder = useCallback(async () => {
    if (live.current.running || live.current.loading) return;
    if (!desktop) {
      notify.error(t(texts.desktopOnly));
      return;
    }
    try {
      const dir = await pickFolder(t("dialog.folderTitle"));
      if (!dir) return;
      setLoading(true);
      const entries = await (tool.listFolder ?? listImages)(dir);
      if (entries.length === 0) {
        notify.info(t(texts.emptyFolder), { duration: ADDED_TOAST_MS });
        return;
      }
      const reasons = await unreadablePaths(unsizedPaths(entries));
      append(
        entries.map((entry) => {
          const item = tool.itemOf(entry, t);
          const probe = reasons.get(entry.path);
          return probe ? markUnreadable(item, probe.error) : item;
        }),
      );
    } catch (error) {
      openFailed(error);
    } finally {
      setLoading(false);
    }
  }, [append, live, openFailed, setLoading, t, texts, tool]);

  return { addPaths, addBrowserFiles, pickFiles, addFolder, openFailed };
}
