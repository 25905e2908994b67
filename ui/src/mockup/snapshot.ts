// The device-frame catalog the interface carries for a plain browser, where the back end's own
// copy cannot be asked: the same built-in snapshot, with the download server's address filled in.
import type { MockupManifest } from "../commands/types";
import snapshot from "../../../config/device-frames-snapshot.json";

const SERVER = "https://downloads.velmora.app";

export const BUNDLED_SNAPSHOT_MANIFEST: MockupManifest = {
  ...(snapshot as MockupManifest),
  assetsBaseUrl: snapshot.assetsBaseUrl.replace("@VELMORA_MOCKUPS_URL@", SERVER),
};
