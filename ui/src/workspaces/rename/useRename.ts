// The rename screen's state: the list and its intake, the rules and presets, the settings, the
// names already on disk, and the live preview computed from all of them.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { desktop, errorText, renameListDirEntries, renameScanPaths } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { fileExtension } from "../../lib/paths";
import { notify } from "../../shell/toast";
import { ADDED_TOAST_MS, readEach } from "../shared/addItems";
import { loadBrowserFile, pickBrowserFiles } from "../shared/browserFiles";
import { pickFolder, pickImages } from "../shared/intake";
import { mergeItems } from "../shared/items";
import { computeRenamePreview, type ConflictPolicy, type RenameMode } from "./preview";
import {
  RENAME_EXTENSIONS,
  itemOf,
  moveItem,
  readPresets,
  readRecursive,
  readThumbs,
  sortItems,
  writePresets,
  writeRecursive,
  writeThumbs,
  type RenameItem,
  type SortKey,
} from "./items";
import { BUILT_IN_PRESETS, fromStored, newRule, toStored, type RenamePreset, type RenameRule, type RuleType } from "./rules";
import { useRenameRun } from "./useRenameRun";

const BROWSER_ACCEPT = "image/*,.heic,.heif,.tif,.tiff";

function useListing(items: readonly RenameItem[], mode: RenameMode, outputDir: string | null) {
  const [listing, setListing] = useState<Record<string, string[]>>({});
  const [round, setRound] = useState(0);
  const folders = useMemo(() => {
    const set = new Set(items.map((i) => i.directory).filter((d) => d !== ""));
    if (mode === "copy" && outputDir) set.add(outputDir);
    return [...set].sort();
  }, [items, mode, outputDir]);
  const key = folders.join("\n");
  useEffect(() => {
    if (folders.length === 0) {
      setListing({});
      return;
    }
    let live = true;
    renameListDirEntries(folders)
      .then((answer) => live && setListing(answer))
      .catch((error) => console.error("rename_list_dir_entries failed", error));
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the folders' text is the key
  }, [key, round]);
  return { listing, refresh: () => setRound((n) => n + 1) };
}

export function useRename(t: TranslateFn) {
  const [items, setItemsState] = useState<RenameItem[]>([]);
  const [rules, setRules] = useState<RenameRule[]>([]);
  const [mode, setMode] = useState<RenameMode>("inplace");
  const [outputDir, setOutputDir] = useState<string | null>(null);
  const [policy, setPolicy] = useState<ConflictPolicy>("autoSuffix");
  const [sortKey, setSortKey] = useState<SortKey>("manual");
  const [filter, setFilter] = useState("");
  const [loading, setLoading] = useState(false);
  const [thumbs, setThumbsState] = useState(readThumbs);
  const [recursive, setRecursiveState] = useState(readRecursive);
  const [presets, setPresets] = useState<RenamePreset[]>(readPresets);
  const live = useRef({ items, sortKey, recursive, running: false });
  live.current.items = items;
  live.current.sortKey = sortKey;
  live.current.recursive = recursive;
  const setItems = useCallback((change: (list: RenameItem[]) => RenameItem[]) => {
    // Applied to the list as it stands now, so that handlers fired before the next render see it.
    const next = change(live.current.items);
    live.current.items = next;
    setItemsState(next);
  }, []);
  const { listing, refresh } = useListing(items, mode, outputDir);
  const { previews, summary } = useMemo(
    () => computeRenamePreview({ items, rules, mode, outputDir, policy, listing }),
    [items, rules, mode, outputDir, policy, listing],
  );

  const append = useCallback(
    (incoming: RenameItem[]) => {
      if (incoming.length === 0) {
        notify.info(t("rename.toast.noImages"), { duration: ADDED_TOAST_MS });
        return;
      }
      // Merged from the list as it stands now, so the count is known before the next render.
      const merged = mergeItems(live.current.items, incoming);
      const next = live.current.sortKey === "manual" ? merged.items : sortItems(merged.items, live.current.sortKey);
      live.current.items = next;
      setItemsState(next);
      const added = merged.appended;
      if (added > 0) notify.success(t("rename.toast.added", { count: added }), { duration: ADDED_TOAST_MS });
    },
    [t],
  );

  const openFailed = useCallback((error: unknown) => notify.error(t("toast.openFailed"), { description: errorText(error) }), [t]);

  const addPaths = useCallback(
    async (paths: string[]) => {
      if (live.current.running || paths.length === 0) return;
      setLoading(true);
      try {
        const infos = await renameScanPaths(paths, live.current.recursive);
        append(infos.map((info) => itemOf(info)));
      } catch (error) {
        openFailed(error);
      } finally {
        setLoading(false);
      }
    },
    [append, openFailed],
  );

  // The browser preview's own files: listed and previewed, never run.
  const addBrowserFiles = useCallback(
    async (files: File[]) => {
      const usable = files.filter((f) => RENAME_EXTENSIONS.includes(fileExtension(f.name)));
      if (live.current.running || usable.length === 0) return;
      const loaded = await readEach(
        usable,
        async (file) => {
          try {
            return await loadBrowserFile(file);
          } catch {
            return { id: "", name: file.name, src: "", path: "", width: 0, height: 0, sizeBytes: file.size, kind: "" };
          }
        },
        (file) => file.name,
        t("toast.openError"),
      );
      append(
        loaded.map((image, i) =>
          itemOf(
            {
              path: "",
              name: image.name,
              directory: "",
              parentFolder: "Preview",
              sizeBytes: image.sizeBytes,
              width: image.width,
              height: image.height,
              createdMs: usable[i].lastModified,
              modifiedMs: usable[i].lastModified,
              takenDate: null,
              cameraModel: null,
            },
            image.src,
          ),
        ),
      );
    },
    [append, t],
  );

  const pickFiles = useCallback(async () => {
    if (live.current.running) return;
    if (!desktop) return addBrowserFiles(await pickBrowserFiles(BROWSER_ACCEPT));
    try {
      await addPaths(
        await pickImages({ title: t("dialog.openTitle"), filterName: t("dialog.imageFilter"), extensions: RENAME_EXTENSIONS }),
      );
    } catch (error) {
      openFailed(error);
    }
  }, [addBrowserFiles, addPaths, openFailed, t]);

  const addFolder = useCallback(async () => {
    if (live.current.running) return;
    if (!desktop) {
      notify.error(t("rename.error.desktop"));
      return;
    }
    try {
      const dir = await pickFolder(t("dialog.folderTitle"));
      if (dir) await addPaths([dir]);
    } catch (error) {
      openFailed(error);
    }
  }, [addPaths, openFailed, t]);

  const runState = useRenameRun({ t, items, previews, summary, mode, outputDir, policy, setItems, refresh, live });
  const guarded =
    <A extends unknown[]>(change: (...args: A) => void) =>
    (...args: A) => {
      if (!live.current.running) change(...args);
    };

  const itemActions = {
    toggle: (id: string) => setItems((list) => list.map((i) => (i.id === id ? { ...i, checked: !i.checked } : i))),
    checkAll: (on: boolean) => setItems((list) => list.map((i) => (i.checked === on ? i : { ...i, checked: on }))),
    setManualName: (id: string, name: string | null) =>
      setItems((list) =>
        list.map((i) => {
          if (i.id !== id) return i;
          const trimmed = name?.trim() ?? "";
          return { ...i, manualName: trimmed === "" || trimmed === i.name ? null : trimmed };
        }),
      ),
    remove: guarded((id: string) => setItems((list) => list.filter((i) => i.id !== id))),
    clear: guarded(() => {
      setItems(() => []);
      setFilter("");
    }),
    reorder: guarded((id: string, toIndex: number) => {
      setItems((list) => moveItem(list, id, toIndex));
      setSortKey("manual");
    }),
    sort: (key: SortKey) => {
      setSortKey(key);
      if (key !== "manual") setItems((list) => sortItems(list, key));
    },
  };

  const ruleActions = {
    add: (type: RuleType) => setRules((list) => [...list, newRule(type)]),
    update: (id: string, patch: Partial<RenameRule>) =>
      setRules((list) => list.map((r) => (r.id === id ? ({ ...r, ...patch } as RenameRule) : r))),
    move: (id: string, by: -1 | 1) =>
      setRules((list) => {
        const at = list.findIndex((r) => r.id === id);
        const to = at + by;
        if (at < 0 || to < 0 || to >= list.length) return list;
        const next = [...list];
        [next[at], next[to]] = [next[to], next[at]];
        return next;
      }),
    remove: (id: string) => setRules((list) => list.filter((r) => r.id !== id)),
    applyPreset: (preset: RenamePreset) => {
      setRules(preset.rules.map(fromStored));
      notify.success(t("rename.toast.presetApplied"), { duration: 1500 });
    },
    savePreset: (name: string) => {
      const next = [...presets, { id: crypto.randomUUID(), name, rules: rules.map(toStored), builtIn: false }];
      setPresets(next);
      writePresets(next);
      notify.success(t("rename.toast.presetSaved", { name }), { duration: 1600 });
    },
    deletePreset: (id: string) => {
      const next = presets.filter((p) => p.id !== id);
      setPresets(next);
      writePresets(next);
      notify.success(t("rename.toast.presetDeleted"), { duration: 1500 });
    },
  };

  const settings = {
    setMode: guarded(setMode),
    setPolicy: guarded(setPolicy),
    setFilter,
    setThumbs: (on: boolean) => {
      setThumbsState(on);
      writeThumbs(on);
    },
    setRecursive: (on: boolean) => {
      setRecursiveState(on);
      writeRecursive(on);
    },
    chooseOutputDir: guarded(async () => {
      try {
        const dir = await pickFolder(t("dialog.outputTitle"));
        if (dir) setOutputDir(dir);
      } catch (error) {
        openFailed(error);
      }
    }),
    reset: guarded(() => {
      setRules([]);
      setMode("inplace");
      setPolicy("autoSuffix");
      setItems((list) => list.map((i) => ({ ...i, manualName: null, lastStatus: null, lastError: null })));
      notify.success(t("toast.reset"), { description: t("tool.rename.label"), duration: ADDED_TOAST_MS });
    }),
  };

  return {
    items,
    rules,
    mode,
    outputDir,
    policy,
    sortKey,
    filter,
    loading,
    thumbs,
    recursive,
    presets,
    builtInPresets: BUILT_IN_PRESETS,
    previews,
    summary,
    listing,
    addPaths,
    addBrowserFiles,
    pickFiles,
    addFolder,
    ...runState,
    itemActions,
    ruleActions,
    settings,
  };
}

export type RenameModel = ReturnType<typeof useRename>;
