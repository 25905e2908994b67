// The shell's updater and process restart. The shell reads the release feed and verifies the
// update's signature; the interface only drives the steps.
import { bridge, type DownloadEvent, type UpdateInfo } from "./bridge";

const missing = () => Promise.reject(new Error("the desktop application is not attached"));

export const checkUpdate = (timeoutMs: number): Promise<UpdateInfo | null> => (bridge ? bridge.updater.check({ timeoutMs }) : missing());
export const downloadUpdate = (onEvent: (event: DownloadEvent) => void): Promise<null> =>
  bridge ? bridge.updater.download(onEvent) : missing();
export const installUpdate = (): Promise<null> => (bridge ? bridge.updater.install() : missing());
export const restartApp = (): Promise<never> => (bridge ? bridge.process.restart() : missing());

export type { DownloadEvent, UpdateInfo };
