// The model list a plain browser shows, every model not installed. It is the back end's own
// catalog (config/models.json, with the release digests), so the two cannot drift apart.
import catalog from "../../../config/models.json";
import digests from "../../../config/model-digests.sha256?raw";
import { MODELS_URL } from "../config";
import type { ModelStatus } from "../commands/types";

interface CatalogEntry {
  id: string;
  toolId: string;
  bundleId?: string;
  bundleName?: string;
  name: string;
  fileName: string;
  url: string;
  sizeBytes: number;
  sha256: string;
  required: boolean;
  license?: string;
  author?: string;
}

const digestOf = new Map(
  digests
    .split("\n")
    .filter((line) => /^[0-9a-f]{64} {2}/.test(line))
    .map((line) => [line.slice(66).trim(), line.slice(0, 64)]),
);

export const BUILT_IN_MODELS: readonly ModelStatus[] = (catalog.models as CatalogEntry[]).map((m) => ({
  id: m.id,
  toolId: m.toolId,
  bundleId: m.bundleId ?? null,
  bundleName: m.bundleName ?? null,
  name: m.name,
  fileName: m.fileName,
  url: m.url.replace("@VELMORA_MODELS_URL@", MODELS_URL),
  sizeBytes: m.sizeBytes,
  sha256: digestOf.get(m.fileName) ?? null,
  required: m.required,
  license: m.license ?? null,
  author: m.author ?? null,
  installed: false,
  installedBytes: null,
  localPath: null,
  downloading: false,
}));

export const builtInModelList = (): ModelStatus[] => BUILT_IN_MODELS.map((m) => ({ ...m }));
