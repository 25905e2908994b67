// How models are grouped and measured for the lists: entries (a bundle is one row), groups by
// tool in the tool list's order, required models per tool, and the progress of an entry.
import type { ModelDownloadProgress, ModelStatus } from "../commands/types";
import { TOOL_IDS } from "../shell/tools";
import { BIREFNET_MODEL_ID } from "./ids";

// Tools that run on another tool's model as well as their own.
export const EXTRA_REQUIRED_MODELS: Readonly<Record<string, readonly string[]>> = {
  ecommerce: [BIREFNET_MODEL_ID],
  outline: [BIREFNET_MODEL_ID],
};

export function requiredModelsFor(models: readonly ModelStatus[], tool: string): ModelStatus[] {
  const extra = EXTRA_REQUIRED_MODELS[tool] ?? [];
  return models.filter((m) => (m.toolId === tool && m.required) || extra.includes(m.id));
}

export interface ModelEntry {
  key: string;
  toolId: string;
  name: string;
  models: ModelStatus[];
  totalSizeBytes: number;
  installedCount: number;
  allInstalled: boolean;
  partiallyInstalled: boolean;
  missingModels: ModelStatus[];
  installedModels: ModelStatus[];
}

const sizeOf = (m: ModelStatus) => m.installedBytes ?? m.sizeBytes;

export function groupModelEntries(models: readonly ModelStatus[]): ModelEntry[] {
  const byKey = new Map<string, ModelStatus[]>();
  for (const m of models) {
    const key = m.bundleId !== null ? `${m.toolId}:${m.bundleId}` : m.id;
    const list = byKey.get(key);
    if (list) list.push(m);
    else byKey.set(key, [m]);
  }
  return [...byKey].map(([key, list]) => {
    const installedModels = list.filter((m) => m.installed);
    const missingModels = list.filter((m) => !m.installed);
    return {
      key,
      toolId: list[0].toolId,
      name: list[0].bundleName ?? list[0].name,
      models: list,
      totalSizeBytes: list.reduce((sum, m) => sum + sizeOf(m), 0),
      installedCount: installedModels.length,
      allInstalled: missingModels.length === 0,
      partiallyInstalled: installedModels.length > 0 && missingModels.length > 0,
      missingModels,
      installedModels,
    };
  });
}

export interface ModelGroup {
  toolId: string;
  models: ModelStatus[];
  entries: ModelEntry[];
}

export function groupModelsByTool(models: readonly ModelStatus[]): ModelGroup[] {
  const order: string[] = [];
  const byTool = new Map<string, ModelStatus[]>();
  for (const m of models) {
    if (!byTool.has(m.toolId)) {
      byTool.set(m.toolId, []);
      order.push(m.toolId);
    }
    byTool.get(m.toolId)!.push(m);
  }
  const rank = (tool: string) => {
    const index = (TOOL_IDS as readonly string[]).indexOf(tool);
    return index < 0 ? TOOL_IDS.length + order.indexOf(tool) : index;
  };
  return order
    .sort((a, b) => rank(a) - rank(b))
    .map((toolId) => ({ toolId, models: byTool.get(toolId)!, entries: groupModelEntries(byTool.get(toolId)!) }));
}

export interface EntryProgress {
  downloading: boolean;
  verifying: boolean;
  percent: number;
}

export function entryProgress(
  entry: Pick<ModelEntry, "models">,
  progressById: Readonly<Record<string, ModelDownloadProgress>>,
  downloadingIds: ReadonlySet<string>,
): EntryProgress {
  const active = entry.models.find((m) => progressById[m.id]) ?? entry.models.find((m) => downloadingIds.has(m.id));
  let total = 0;
  let done = 0;
  for (const m of entry.models) {
    const progress = progressById[m.id];
    const size = m.installed ? sizeOf(m) : progress && progress.totalBytes > 0 ? progress.totalBytes : m.sizeBytes;
    total += size;
    if (m.installed) done += size;
    else if (progress) done += Math.min(progress.downloadedBytes, size);
  }
  const percent = total > 0 ? Math.min(100, Math.max(0, (done / total) * 100)) : 0;
  return {
    downloading: active !== undefined,
    verifying: active !== undefined && progressById[active.id]?.phase === "verifying",
    percent,
  };
}

// The models a tool runs on: the ids it names (another tool's model), each missing until listed
// and installed, else its own required ones as listed.
export function missingToolModels(models: readonly ModelStatus[], tool: string, modelIds?: readonly string[]): string[] {
  if (!modelIds)
    return requiredModelsFor(models, tool)
      .filter((m) => !m.installed)
      .map((m) => m.id);
  return modelIds.filter((id) => !models.some((m) => m.id === id && m.installed));
}

// The model record a tool's screen shows: the first id it names, else its first required model.
export function toolModelEntry(models: readonly ModelStatus[], tool: string, modelIds?: readonly string[]): ModelStatus | null {
  const named = modelIds?.[0];
  return (
    (named !== undefined ? models.find((m) => m.id === named) : undefined) ?? models.find((m) => m.toolId === tool && m.required) ?? null
  );
}
