// The device-frame catalog the interface carries for a plain browser, where the back end's own
// copy cannot be asked. The mockup tool fills in its devices together with the back end's
// snapshot; until then it lists the categories only.
import type { MockupManifest } from "../commands/types";

export const BUNDLED_SNAPSHOT_MANIFEST: MockupManifest = {
  schemaVersion: 1,
  manifestVersion: "2026.12.11.0233",
  updatedAt: "2026-12-11T02:33:08Z",
  assetsBaseUrl: "https://downloads.velmora.app/device-frames/assets",
  categories: [
    { id: "phone", sortOrder: 10 },
    { id: "tablet", sortOrder: 20 },
    { id: "laptop", sortOrder: 30 },
    { id: "browser", sortOrder: 40 },
  ],
  devices: [],
};
