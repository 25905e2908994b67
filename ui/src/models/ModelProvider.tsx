// The model state every workspace shares: the list, downloads with their progress, deletions.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import {
  cancelModelDownload,
  deleteModel as deleteModelCommand,
  desktop,
  downloadModel as downloadModelCommand,
  errorText,
  listModels,
  modelsDir as modelsDirCommand,
  onModelDownloadProgress,
  openModelsDir,
} from "../commands";
import type { ModelDownloadProgress, ModelStatus } from "../commands/types";
import { useI18n } from "../i18n/I18nProvider";
import { isNetworkFailure } from "../lib/problems";
import { notify } from "../shell/toast";
import { requiredModelsFor } from "./entries";

type ById<T> = Readonly<Record<string, T>>;

export interface Models {
  models: ModelStatus[];
  loading: boolean;
  modelsDir: string | null;
  progressById: ById<ModelDownloadProgress>;
  errorById: ById<string>;
  deletingById: ById<boolean>;
  downloadingIds: ReadonlySet<string>;
  refresh: () => Promise<ModelStatus[]>;
  downloadModel: (id: string) => Promise<boolean>;
  downloadModels: (ids: readonly string[], label?: string) => Promise<boolean>;
  cancelDownload: (id: string) => void;
  cancelDownloads: (ids: readonly string[]) => void;
  deleteModel: (id: string) => Promise<boolean>;
  deleteModels: (ids: readonly string[], label?: string) => Promise<boolean>;
  openModelsFolder: () => Promise<void>;
  getMissingRequiredModels: (tool: string) => ModelStatus[];
}

const ModelContext = createContext<Models | null>(null);

export function useModels(): Models {
  const value = useContext(ModelContext);
  if (!value) throw new Error("useModels must be used inside <ModelProvider>");
  return value;
}

const without = <T,>(map: ById<T>, ids: readonly string[]): ById<T> => {
  const next = { ...map };
  for (const id of ids) delete next[id];
  return next;
};
const unique = (ids: readonly string[]) => [...new Set(ids)];

export function ModelProvider({ children }: { children: ReactNode }) {
  const { t } = useI18n();
  const [models, setModels] = useState<ModelStatus[]>([]);
  const [loading, setLoading] = useState(true);
  const [modelsDir, setModelsDir] = useState<string | null>(null);
  const [progressById, setProgress] = useState<ById<ModelDownloadProgress>>({});
  const [errorById, setErrors] = useState<ById<string>>({});
  const retry = useRef<(ids: readonly string[], label?: string) => Promise<boolean>>(async () => false);
  const [deletingById, setDeleting] = useState<ById<boolean>>({});
  const [downloadingIds, setDownloadingIds] = useState<ReadonlySet<string>>(new Set());
  const cancelled = useRef(new Set<string>());
  const modelsRef = useRef(models);
  modelsRef.current = models;

  const replace = useCallback((status: ModelStatus) => {
    setModels((list) => list.map((m) => (m.id === status.id ? status : m)));
  }, []);

  const refresh = useCallback(async () => {
    try {
      const [list, dir] = await Promise.all([listModels(), modelsDirCommand()]);
      setModels(list);
      setModelsDir(dir);
      return list;
    } catch (error) {
      console.error("failed to load models", error);
      setModels([]);
      return [];
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  useEffect(
    () =>
      onModelDownloadProgress((event) => {
        if (event.phase === "downloading" || event.phase === "verifying") {
          setProgress((p) => ({ ...p, [event.modelId]: event }));
          setErrors((e) => without(e, [event.modelId]));
          return;
        }
        setProgress((p) => without(p, [event.modelId]));
        if (event.phase === "error" && event.error) setErrors((e) => ({ ...e, [event.modelId]: event.error! }));
      }),
    [],
  );

  // The start of a download or deletion: each id once, earlier errors forgotten, and the name
  // the toasts give them. Outside the application: the desktop-only toast and nothing.
  const begin = useCallback(
    (requested: readonly string[], label?: string) => {
      if (!desktop) {
        notify.error(t("models.toast.desktopOnly"));
        return null;
      }
      const ids = unique(requested);
      const first = modelsRef.current.find((m) => m.id === ids[0]);
      setErrors((e) => without(e, ids));
      return { ids, shownLabel: label ?? first?.bundleName ?? first?.name ?? ids[0] };
    },
    [t],
  );

  const downloadModels = useCallback(
    async (requested: readonly string[], label?: string) => {
      if (requested.length === 0) return true;
      const batch = begin(requested, label);
      if (!batch) return false;
      const { ids, shownLabel } = batch;
      for (const id of ids) cancelled.current.delete(id);
      const marks = ids.filter((id) => !modelsRef.current.find((m) => m.id === id)?.installed);
      setDownloadingIds((s) => new Set([...s, ...marks]));

      let outcome: "done" | "cancelled" | { error: string } = "done";
      try {
        for (const id of ids) {
          if (cancelled.current.has(id)) {
            outcome = "cancelled";
            break;
          }
          const model = modelsRef.current.find((m) => m.id === id);
          if (model?.installed) continue;
          setProgress((p) => ({
            ...p,
            [id]: { modelId: id, downloadedBytes: 0, totalBytes: model?.sizeBytes ?? 0, percent: 0, phase: "downloading", error: null },
          }));
          try {
            const status = await downloadModelCommand(id);
            replace(status);
            modelsRef.current = modelsRef.current.map((m) => (m.id === id ? status : m));
            setProgress((p) => without(p, [id]));
          } catch (error) {
            setProgress((p) => without(p, [id]));
            const text = errorText(error);
            if (cancelled.current.has(id) || text.toLowerCase().includes("cancel")) {
              outcome = "cancelled";
            } else {
              setErrors((e) => ({ ...e, [id]: text }));
              outcome = { error: text };
            }
            break;
          }
        }
      } finally {
        for (const id of ids) cancelled.current.delete(id);
        setProgress((p) => without(p, ids));
        setDownloadingIds((s) => new Set([...s].filter((id) => !ids.includes(id))));
      }
      if (outcome === "cancelled") {
        notify.info(t("models.toast.cancelled"), { description: shownLabel, duration: 1800 });
        return false;
      }
      if (outcome !== "done") {
        // Offline: plain words and a retry above the library's own text.
        const offline = isNetworkFailure(outcome.error);
        notify.error(t("models.toast.failed"), {
          description: offline ? `${t("problem.offline")}\n${outcome.error}` : outcome.error,
          action: offline ? { label: t("problem.retry"), onClick: () => void retry.current(requested, label) } : undefined,
        });
        return false;
      }
      notify.success(t("models.toast.downloaded"), { description: shownLabel, duration: 2400 });
      return true;
    },
    [t, begin, replace],
  );

  retry.current = downloadModels;

  const cancelDownloads = useCallback((ids: readonly string[]) => {
    if (!desktop || ids.length === 0) return;
    for (const id of ids) cancelled.current.add(id);
    for (const id of ids) {
      cancelModelDownload(id).catch((error) => console.error("cancel model download failed", error));
    }
  }, []);

  const deleteModels = useCallback(
    async (requested: readonly string[], label?: string) => {
      if (requested.length === 0) return true;
      const batch = begin(requested, label);
      if (!batch) return false;
      const { ids, shownLabel } = batch;
      setDeleting((d) => ({ ...d, ...Object.fromEntries(ids.map((id) => [id, true])) }));
      try {
        for (const id of ids) replace(await deleteModelCommand(id));
      } catch (error) {
        notify.error(t("models.toast.deleteFailed"), { description: errorText(error) });
        return false;
      } finally {
        setDeleting((d) => without(d, ids));
      }
      notify.success(t("models.toast.deleted"), { description: shownLabel, duration: 2000 });
      return true;
    },
    [t, begin, replace],
  );

  const openModelsFolder = useCallback(async () => {
    if (!desktop) {
      notify.error(t("models.toast.desktopOnly"));
      return;
    }
    try {
      setModelsDir(await openModelsDir());
    } catch (error) {
      notify.error(errorText(error));
    }
  }, [t]);

  const value = useMemo<Models>(
    () => ({
      models,
      loading,
      modelsDir,
      progressById,
      errorById,
      deletingById,
      downloadingIds,
      refresh,
      downloadModels,
      downloadModel: (id) => downloadModels([id]),
      cancelDownload: (id) => cancelDownloads([id]),
      cancelDownloads,
      deleteModel: (id) => deleteModels([id]),
      deleteModels,
      openModelsFolder,
      getMissingRequiredModels: (tool) => requiredModelsFor(models, tool).filter((m) => !m.installed),
    }),
    [
      models,
      loading,
      modelsDir,
      progressById,
      errorById,
      deletingById,
      downloadingIds,
      refresh,
      downloadModels,
      cancelDownloads,
      deleteModels,
      openModelsFolder,
    ],
  );

  return <ModelContext.Provider value={value}>{children}</ModelContext.Provider>;
}
