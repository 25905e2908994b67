// Images coming into the stitch list: picked, dropped, a folder, or one replacing another; in the
// browser preview, the page's own files.
import { useCallback, useEffect, useRef } from "react";
import { desktop, errorText, listConvertibleImages, probeImages } from "../../commands";
import type { TranslateFn } from "../../i18n/I18nProvider";
import { baseName, dirName } from "../../lib/paths";
import { notify } from "../../shell/toast";
import { loadBrowserFile, pickBrowserFiles } from "../shared/browserFiles";
import { pickFolder, pickImage, pickImages } from "../shared/intake";
import { newItemId } from "../shared/items";
import { thumbnailUrl } from "../shared/thumbnails";
import { failureSummary } from "../shared/batch/batchRunner";
import { unreadableReason } from "../shared/unreadable";
import type { StitchItem, UnreadableFile } from "./state";

export const PICK_EXTENSIONS = ["jpg", "jpeg", "png", "webp", "heic", "heif", "tif", "tiff"];
const BROWSER_ACCEPT = ".jpg,.jpeg,.png,.webp,.heic,.heif,.tif,.tiff";
// The longer side of the picture the canvas shows of each image.
export const PREVIEW_EDGE = 1600;

export const FRAMING_RESET = { panX: 0, panY: 0, zoom: 1, rotate: 0, flipH: false, flipV: false } as const;

export function newItem(
  entry: { path: string; name: string; sizeBytes: number; width: number; height: number; format: string },
  src = "",
): StitchItem {
  return {
    id: newItemId(),
    path: entry.path,
    name: entry.name || baseName(entry.path),
    directory: entry.path ? dirName(entry.path) : "",
    sizeBytes: entry.sizeBytes,
    width: entry.width,
    height: entry.height,
    src,
    format: entry.format,
    fitOverride: "default",
    ...FRAMING_RESET,
  };
}

const usable = (p: { error: string | null; format: string | null; width: number; height: number }) =>
  !p.error && !!p.format && p.width > 0 && p.height > 0;

export function useStitchIntake({
  busy,
  t,
  append,
  editItem,
  setLoading,
}: {
  busy: boolean;
  t: TranslateFn;
  append: (incoming: StitchItem[], skipped: number, why?: string, unreadable?: UnreadableFile[]) => void;
  editItem: (id: string, patch: Partial<StitchItem>) => void;
  setLoading: (loading: boolean) => void;
}) {
  const objectUrls = useRef<string[]>([]);
  useEffect(() => () => objectUrls.current.forEach((url) => URL.revokeObjectURL(url)), []);

  const addPaths = useCallback(
    async (paths: string[]) => {
      if (busy || paths.length === 0) return;
      setLoading(true);
      try {
        const probes = await probeImages(paths);
        const good = probes.filter(usable);
        const bad = probes.filter((p) => !usable(p));
        const left = bad.map((p) => ({ path: p.path, name: p.name || baseName(p.path), reason: p.error ?? t("problem.unreadable") }));
        // Files of a format it reads that still do not decode stay in view, marked, out of the layout.
        const unreadable = left.filter((_, i) => unreadableReason(bad[i]) !== null);
        append(
          good.map((p) => newItem({ ...p, format: p.format! })),
          probes.length - good.length,
          failureSummary(left, t),
          unreadable,
        );
      } catch (error) {
        notify.error(t("stitch.toast.skippedInvalid", { count: paths.length }), { description: errorText(error) });
      } finally {
        setLoading(false);
      }
    },
    [append, busy, setLoading, t],
  );

  const addBrowserFiles = useCallback(
    async (files: File[]) => {
      if (busy) return;
      const loaded: StitchItem[] = [];
      for (const file of files) {
        try {
          const image = await loadBrowserFile(file);
          objectUrls.current.push(image.src);
          loaded.push(
            newItem(
              { path: "", name: image.name, sizeBytes: image.sizeBytes, width: image.width, height: image.height, format: image.kind },
              image.src,
            ),
          );
        } catch {
          // Files the page cannot decode are left out without a word.
        }
      }
      append(loaded, 0);
    },
    [append, busy],
  );

  const pickFiles = useCallback(async () => {
    if (busy) return;
    if (!desktop) return void addBrowserFiles(await pickBrowserFiles(BROWSER_ACCEPT));
    const paths = await pickImages({ title: t("dialog.openTitle"), filterName: t("dialog.imageFilter"), extensions: PICK_EXTENSIONS });
    await addPaths(paths);
  }, [addBrowserFiles, addPaths, busy, t]);

  const addFolder = useCallback(async () => {
    if (busy) return;
    if (!desktop) return void notify.error(t("stitch.error.desktop"));
    const folder = await pickFolder(t("dialog.folderTitle"));
    if (!folder) return;
    try {
      const entries = await listConvertibleImages(folder);
      if (entries.length === 0) return void notify.info(t("stitch.toast.emptyFolder"));
      // A listed file whose size could not be read cannot be laid out: skipped like a failed probe.
      const good = entries.filter((e) => e.width > 0 && e.height > 0 && !!e.format);
      append(
        good.map((e) => newItem(e)),
        entries.length - good.length,
      );
    } catch (error) {
      notify.error(t("toast.openFailed"), { description: errorText(error) });
    }
  }, [append, busy, t]);

  const replace = useCallback(
    async (id: string) => {
      if (busy || !desktop) return;
      const path = await pickImage({ title: t("dialog.openTitle"), filterName: t("dialog.imageFilter"), extensions: PICK_EXTENSIONS });
      if (!path) return;
      const [probe] = await probeImages([path]).catch(() => []);
      if (!probe || !usable(probe)) {
        const why = failureSummary([{ name: baseName(path), reason: probe?.error ?? t("problem.unreadable") }], t);
        return void notify.error(t("stitch.toast.skippedInvalid", { count: 1 }), { description: why });
      }
      const fresh = newItem({ ...probe, format: probe.format! });
      editItem(id, {
        path: fresh.path,
        name: fresh.name,
        directory: fresh.directory,
        sizeBytes: fresh.sizeBytes,
        width: fresh.width,
        height: fresh.height,
        format: fresh.format,
        src: "",
        panX: 0,
        panY: 0,
        zoom: 1,
        rotate: 0,
        flipH: false,
        flipV: false,
      });
      void thumbnailUrl(path, "", PREVIEW_EDGE).then((src) => editItem(id, { src }));
    },
    [busy, editItem, t],
  );

  return { addPaths, addBrowserFiles, pickFiles, addFolder, replace };
}
