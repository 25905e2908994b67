// A model tool's view of its models: the record it shows, whether a run can start, the download
// prompt, and the list read again whenever the screen comes back and before each run (a model
// may be installed or deleted elsewhere meanwhile).
import { useCallback, useEffect, useMemo } from "react";
import { desktop } from "../commands";
import type { ModelStatus } from "../commands/types";
import { missingToolModels, toolModelEntry } from "./entries";
import { useModels } from "./ModelProvider";

export interface ToolModelOptions {
  active: boolean; // the screen shows: the list is read again each time it becomes true
  onRequestDownload?: (modelIds?: readonly string[]) => void;
  // The models the tool runs on when they are another tool's (the prompt then names them);
  // otherwise the tool's own required models.
  modelIds?: readonly string[];
}

export interface ToolModel {
  entry: ModelStatus | null;
  ready: boolean;
  download: () => void;
  // Reads the list again; whether every model the tool runs on is installed.
  ensureReady: () => Promise<boolean>;
}

export function useToolModel(toolId: string, { active, onRequestDownload, modelIds }: ToolModelOptions): ToolModel {
  const { models, refresh } = useModels();
  useEffect(() => {
    if (active && desktop) void refresh();
  }, [active, refresh]);
  // The ids by value: a caller's fresh array each render keeps the callbacks.
  const ids = modelIds?.join("\n");
  const named = useMemo(() => ids?.split("\n"), [ids]);
  const download = useCallback(() => onRequestDownload?.(named), [onRequestDownload, named]);
  const ensureReady = useCallback(async () => missingToolModels(await refresh(), toolId, named).length === 0, [refresh, toolId, named]);
  const entry = toolModelEntry(models, toolId, named);
  const ready = missingToolModels(models, toolId, named).length === 0;
  return useMemo(() => ({ entry, ready, download, ensureReady }), [entry, ready, download, ensureReady]);
}
