// The downloadable models.
import { none, refusing, withFallback } from "./core";
import { builtInModelList } from "../models/catalog";
import type { ModelStatus } from "./types";

export const listModels = withFallback<[], ModelStatus[]>("list_models", builtInModelList, none);
export const modelsDir = withFallback<[], string | null>("models_dir", () => null, none);
export const openModelsDir = refusing<[], string>("open_models_dir", "Models folder is available in the desktop app only", none);
export const downloadModel = refusing<[string], ModelStatus>(
  "download_model",
  "Model downloads run in the desktop app only",
  (modelId) => ({ modelId }),
);
export const cancelModelDownload = withFallback<[string], boolean>(
  "cancel_model_download",
  () => false,
  (modelId) => ({ modelId }),
);
export const deleteModel = refusing<[string], ModelStatus>("delete_model", "Model management runs in the desktop app only", (modelId) => ({
  modelId,
}));
